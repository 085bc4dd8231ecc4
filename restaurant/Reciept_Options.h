#pragma once
// TRecieptOptions: the dialog that fits a receipt template to the paper width of the receipt
// printer and edits the three header and three footer lines printed on receipts. Bills and
// delivery orders each have one; they differ only by a row of TRecieptKind. Every Preview,
// Save or Default rewrites the template (both language variants) and saves the settings;
// Cancel undoes nothing.
#include <memory>
#include <string>

#include "platform/web/Form.h"

namespace web {
class Button;
class Edit;
}  // namespace web
namespace report {
class MemoryTable;
class Report;
}  // namespace report
struct TAppSetupDataRec;
struct TRecieptInfo;

struct TRecieptKind {
    const char* FormName;
    const char* CaptionE;
    const char* CaptionA;
    const char* Template;                      // file name in the data folder's Reports/
    TRecieptInfo TAppSetupDataRec::*Settings;  // the lines and width this dialog edits
    const char* ScreenKey;                     // "Open" shows the dialog, "Edit" allows Default
    const char* VariableInfix;                 // "Header" + infix + n, "Footer" + infix + n
    const char* KeyField;                      // key of the sample master row and its items
    bool Order;
};

extern const TRecieptKind kBillRecieptKind;
extern const TRecieptKind kOrderRecieptKind;

class TRecieptOptions : public web::Form {
public:
    explicit TRecieptOptions(const TRecieptKind& Kind = kBillRecieptKind);

    web::Edit *txtRecieptWidth, *txtHeader1, *txtHeader2, *txtHeader3, *txtFooter1, *txtFooter2, *txtFooter3;
    web::Button *BtnOk, *btnCancel, *btnPreview, *btnDefault, *btnDesign;

    const TRecieptKind& ReceiptKind() const { return kind_; }

    void FillSampleReceipt();
    void LoadReceiptSettings();
    void SaveReceiptSettings();
    // Saves the settings and rewrites the template for the width typed; a width that is no
    // whole number (or too narrow to lay anything out), or a save the database refuses, stops
    // with a message, nothing saved and no file written.
    void ApplyReceiptLayout();
    void SetReceiptVariables(report::Report& Report) const;
    // Shows the template over the sample bill or order; nothing when it cannot be prepared.
    void PreviewReceipt();
    void ResetReceiptWidth();

private:
    int WidthTyped() const;

    const TRecieptKind& kind_;
    std::shared_ptr<report::MemoryTable> sampleMaster_, sampleItems_;
};

// The named procedure "RecieptSetupOptions": the bill dialog, when the user may open it.
void ShowRecieptOptions();
