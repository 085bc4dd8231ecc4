/*
 * Builds the prompt and date-range dialogs and the functions that open them. Each opener fetches
 * the session's single instance of the form, sets its fields for this use and shows it modally.
 * Values from an earlier opening stay unless the opener sets them again. The prompt dialog checks
 * its answer before closing, and the range dialog keeps the chosen dates as yyyymmdd integers next
 * to their read-only edits.
 */
#include "core/Ask_Dialogs.h"

#include "complib/T11_Dates.h"
#include "core/Common_Text.h"
#include "core/Common_Types.h"
#include "core/Form_Prepare.h"
#include "core/MainModule.h"
#include "core/Prompt_Rules.h"
#include "core/UniFormCalendar.h"
#include "platform/db/Money.h"
#include "platform/web/Buttons.h"
#include "platform/web/Inputs.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"

namespace {

web::Button* NewButton(web::Control* parent, const char* name, web::BiText caption, int left, int top, int result) {
    auto* b = new web::Button(parent, name);
    b->SetCaption(std::move(caption));
    b->SetBounds(left, top, 90, 30);
    b->SetModalResult(result);
    return b;
}

}  // namespace

TUniFormAskFor::TUniFormAskFor() : web::Form("UniFormAskFor") {
    SetBounds(0, 0, 380, 150);
    SetFixed(true);
    SetKeyPreview(true);
    SetCloseOnEscape(true);
    Prompt_1 = new web::Label(this, "Prompt_1");
    Prompt_1->SetBounds(16, 14, 340, 20);
    F1 = new web::Edit(this, "F1");
    F1->SetBounds(16, 40, 340, 26);
    // Modal result 0 keeps the click from closing the form; btnOkClick decides and sets mrOk
    // itself.
    btnOk = NewButton(this, "btnOk", "Ok", 170, 82, 0);
    btnOk->SetHint("موافق");
    btnOk->SetDefault(true);
    btnOk->OnClick = [this](web::Control&) { btnOkClick(); };
    btnCancel = NewButton(this, "btnCancel", "Cancel", 266, 82, web::mrCancel);
    btnCancel->SetHint("إهمال");
    btnCancel->SetCancel(true);
    OnCreate = [this](web::Form&) {
        PrepareForm(*this);
        // When nobody is logged in, the form is closed as soon as it is created.
        if (NobodyLoggedIn()) Close();
    };
}

void TUniFormAskFor::btnOkClick() {
    F1->SetFocus();
    const bool arabic = IsRightToLeft();
    // CheckPromptAnswer applies the empty, currency and range rules, and messageItem 1 or 2 picks
    // which routine shows its text. mrOk is set after those calls, so OK closes the dialog only
    // when no message is due or the message routine returns.
    PromptCheck check = CheckPromptAnswer(F1->Text(), AllowEmpty, IsCurrency, MinValue, MaxValue, arabic);
    if (check.messageItem == 1) MsgAndAbort(check.text, this);
    if (check.messageItem == 2) TranslatedMsgAndAbort(check.text, this);
    SetModalResult(web::mrOk);
}

void AskForText(web::ModalCallback Callback, const std::string& Caption, const std::string& Prompt, bool AllowEmpty,
                const std::string& Value) {
    auto& f = web::CurrentSession()->GetForm<TUniFormAskFor>();
    f.SetCaption(Caption);
    f.Prompt_1->SetCaption(Prompt);
    f.F1->SetText(Value);
    // MinValue and MaxValue aren't reset here, so they keep whatever AskForCurrency last set on
    // this instance.
    f.AllowEmpty = AllowEmpty;
    f.IsText = true;
    f.IsCurrency = false;
    f.ShowModal(std::move(Callback));
}

void AskForCurrency(web::ModalCallback Callback, const std::string& Caption, const std::string& Prompt, double Value,
                    double Min, double Max) {
    auto& f = web::CurrentSession()->GetForm<TUniFormAskFor>();
    f.SetCaption(Caption);
    f.Prompt_1->SetCaption(Prompt);
    // The starting amount is shown in db::Money's text form.
    f.F1->SetText(db::Money::fromDouble(Value).toString());
    f.AllowEmpty = false;
    f.IsText = false;
    f.IsCurrency = true;
    f.MinValue = Min;
    f.MaxValue = Max;
    f.ShowModal(std::move(Callback));
}

TAskForRangeF::TAskForRangeF() : web::Form("AskForRangeF") {
    SetBounds(0, 0, 330, 170);
    SetFixed(true);
    SetKeyPreview(true);
    SetCloseOnEscape(true);
    SetClosable(false);
    FormCap = new web::Panel(this, "FormCap");
    FormCap->SetAlign(web::Align::Top);
    FormCap->SetHeight(32);
    FormCap->SetCaption(web::BiText("Date range", "الفترة"));
    auto row = [this](const char* label, const char* edit, const char* button, web::BiText caption, int top,
                      web::Label*& l, web::Edit*& e, web::Button*& b) {
        l = new web::Label(this, label);
        l->SetCaption(std::move(caption));
        l->SetBounds(16, top + 4, 60, 20);
        e = new web::Edit(this, edit);
        // The edits are read-only, so dates change only through the calendar buttons.
        e->SetReadOnly(true);
        e->SetBounds(80, top, 180, 26);
        b = new web::Button(this, button);
        b->SetCaption("...");
        b->SetBounds(266, top, 40, 26);
    };
    row("lblFrom", "xDateFrom", "btnDateFrom", web::BiText("From", "من :"), 44, lblFrom, xDateFrom, btnDateFrom);
    row("lblTo", "xDateTo", "BtnDateTo", web::BiText("To", "إلى"), 78, lblTo, xDateTo, BtnDateTo);
    btnDateFrom->OnClick = [this](web::Control&) { PickDate(true); };
    BtnDateTo->OnClick = [this](web::Control&) { PickDate(false); };
    btnOk = NewButton(this, "btnOk", "OK", 120, 120, web::mrOk);
    btnOk->SetHint("موافق");
    btnOk->SetDefault(true);
    btnCancel = NewButton(this, "btnCancel", "Cancel", 216, 120, web::mrCancel);
    btnCancel->SetHint("اهمال");
    btnCancel->SetCancel(true);
    OnCreate = [this](web::Form&) {
        PrepareForm(*this);
        if (NobodyLoggedIn()) Close();
        // Reset runs on creation and again in ShowAskForRange, so each opening starts with today
        // in both dates.
        Reset();
    };
}

void TAskForRangeF::Reset() {
    DateFrom = DateTo = DateToInt(NowDateTime());
    ShowDate(*xDateFrom, DateFrom);
    ShowDate(*xDateTo, DateTo);
}

void TAskForRangeF::ShowDate(web::Edit& Edit, int Date) {
    // The yyyymmdd integer is split by arithmetic: Date / 10000 is the year, Date / 100 % 100 the
    // month and Date % 100 the day, each zero-padded. Right-to-left sessions show the year first,
    // the others the day first.
    const std::string y = PadInt(4, Date / 10000), m = PadInt(2, Date / 100 % 100), d = PadInt(2, Date % 100);
    Edit.SetText(IsRightToLeft() ? y + "/" + m + "/" + d : d + "/" + m + "/" + y);
}

void TAskForRangeF::PickDate(bool From) {
    // The callback runs when a date is picked and updates only the field and edit of the chosen
    // end.
    PickCalendarDate([this, From](int Date) {
        (From ? DateFrom : DateTo) = Date;
        ShowDate(From ? *xDateFrom : *xDateTo, Date);
    });
}

void ShowAskForRange(web::ModalCallback Callback) {
    auto& f = web::CurrentSession()->GetForm<TAskForRangeF>();
    f.Reset();
    f.ShowModal(std::move(Callback));
}
