#pragma once
// The small modal dialogs other screens open to ask for a value: a one-line text or amount
// prompt, a From/To date range and a month calendar. Each returns at once; its answer comes
// through the callback (modal result 1 OK, 2 Cancel), which reads the dialog's fields.
#include <string>

#include "platform/web/Form.h"

namespace web {
class Button;
class Edit;
class Label;
class Panel;
}  // namespace web

class TUniFormAskFor : public web::Form {
public:
    TUniFormAskFor();

    web::Label* Prompt_1;
    web::Edit* F1;
    web::Button* btnOk;
    web::Button* btnCancel;

    double MinValue = 0, MaxValue = 0;
    bool AllowEmpty = false, IsText = false, IsCurrency = false;

private:
    void btnOkClick();
};

class TAskForRangeF : public web::Form {
public:
    TAskForRangeF();

    web::Panel* FormCap;
    web::Label* lblFrom;
    web::Label* lblTo;
    web::Edit* xDateFrom;
    web::Edit* xDateTo;
    web::Button* btnDateFrom;
    web::Button* BtnDateTo;
    web::Button* btnOk;
    web::Button* btnCancel;

    int DateFrom = 0, DateTo = 0;  // yyyymmdd

    // Today in both dates and both edits (each opening).
    void Reset();

private:
    void PickDate(bool From);
    void ShowDate(web::Edit& Edit, int Date);
};

void AskForText(web::ModalCallback Callback, const std::string& Caption, const std::string& Prompt, bool AllowEmpty,
                const std::string& Value);
void AskForCurrency(web::ModalCallback Callback, const std::string& Caption, const std::string& Prompt, double Value,
                    double Min, double Max);
void ShowAskForRange(web::ModalCallback Callback);
