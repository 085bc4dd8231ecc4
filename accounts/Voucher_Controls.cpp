#include "accounts/Voucher_Controls.h"

#include "core/Common_Types.h"
#include "platform/db/DataSet.h"
#include "platform/web/Buttons.h"
#include "platform/web/Form.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"

std::string VoucherDateText(const db::Variant& Date) {
    if (Date.isNull() || Date.toInt() == 0) return {};
    const std::string d = std::to_string(Date.toInt());
    return d.size() == 8 ? d.substr(0, 4) + "-" + d.substr(4, 2) + "-" + d.substr(6, 2) : d;
}

db::Variant VoucherDateValue(const std::string& Text) {
    std::string digits;
    for (char c : Text)
        if (c >= '0' && c <= '9') digits += c;
    if (digits.empty()) return db::Variant::null();
    return digits.size() <= 9 ? db::Variant(std::stoi(digits)) : db::Variant(0);
}

web::Label* NewVoucherLabel(web::Control* Parent, const char* Name, web::BiText Caption, int Left, int Top) {
    auto* l = new web::Label(Parent, Name);
    l->SetCaption(std::move(Caption));
    l->SetBounds(Left, Top, 120, 22);
    return l;
}

web::Edit* NewVoucherEdit(web::Control* Parent, const char* Name, int Left, int Top, int Width) {
    auto* e = new web::Edit(Parent, Name);
    e->SetBounds(Left, Top, Width, 24);
    return e;
}

web::Button* NewVoucherDateButton(web::Control* Parent, const char* Name, const std::string& Field, int Left, int Top) {
    auto* b = new web::Button(Parent, Name);
    b->SetCaption("...");
    b->SetBounds(Left, Top, 30, 24);
    b->SetHint("0|" + Field);
    return b;
}

web::SpeedButton* NewVoucherTool(web::Control* Parent, const char* Name, web::BiText Caption, int Left) {
    auto* b = new web::SpeedButton(Parent, Name);
    b->SetCaption(std::move(Caption));
    b->SetBounds(Left, 4, 130, 30);
    return b;
}

void RefuseTransferVoucher(web::Form* Form) {
    MsgAndAbort(LangText("هذا السند جزء من تحويل نقدية ولا يعدل من هنا.",
                         "This voucher is part of a cash transfer and is not changed here."),
                Form);
}

void CloseDiscarding(db::DataSet& DataSet) {
    if (DataSet.inEditMode()) {
        db::DataSet::Event afterCancel = std::move(DataSet.afterCancel);
        DataSet.afterCancel = nullptr;
        try {
            DataSet.cancel();
        } catch (...) {
            DataSet.afterCancel = std::move(afterCancel);
            throw;
        }
        DataSet.afterCancel = std::move(afterCancel);
    }
    DataSet.close();
}
