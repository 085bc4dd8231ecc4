#include "accounts/Voucher_Controls.h"

#include <memory>
#include <stdexcept>

#include "complib/T11_AmountWords.h"
#include "core/Report_Print.h"
#include "core/UniFormCalendar.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/Prepared.h"
#include "platform/report/Report.h"

#include "core/Common_Types.h"
#include "core/MainModule.h"
#include "platform/db/PostScope.h"
#include "platform/db/DataSet.h"
#include "platform/web/Buttons.h"
#include "platform/web/Form.h"
#include "platform/web/Inputs.h"
#include "platform/web/StdControls.h"
#include "platform/web/Control.h"

TUniMainModule& VoucherSession() {
    TUniMainModule* m = GetMainModule();
    if (!m) throw std::runtime_error("No session.");
    return *m;
}

int VoucherSessionUser() {
    const TUniMainModule* m = GetMainModule();
    return m ? m->UserInfo.User_id : 0;
}

void PostVoucher(db::DataSet& DataSet, const std::function<void()>& RefuseAmount) {
    try {
        db::PostScope::post(DataSet);
    } catch (const db::MoneyOverflow&) {
        RefuseAmount();
    }
}

db::Money VoucherAmount(const db::DataSet& DataSet, const char* Field, bool Stored) {
    const db::Field& f = DataSet[Field];
    const db::Variant v = Stored ? f.oldValue() : f.value();
    return v.isNull() ? db::Money() : v.toMoney();
}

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

void CloseDiscardingQuietly(db::DataSet* DataSet) noexcept {
    try {
        if (DataSet) CloseDiscarding(*DataSet);
    } catch (...) {
    }
}

TVoucherToolBar NewVoucherToolBar(web::Form* Form, int Width, const TVoucherActions& Clicks) {
    auto* tools = new web::Panel(Form, "ToolPanel");
    tools->SetBounds(0, 0, Width, 38);
    tools->SetAlign(web::Align::Top);
    const TVoucherToolBar bar{NewVoucherTool(tools, "btnSave_db", {"Save [F12]", "حفظ [F12]"}, 4),
                              NewVoucherTool(tools, "btnCancel_db", {"Cancel [Ctrl+Z]", "إلغاء [Ctrl+Z]"}, 138),
                              NewVoucherTool(tools, "btnPrint_db", {"Print[F10]", "طباعة [F10]"}, 272),
                              NewVoucherTool(tools, "btnClose", {"Close", "إغلاق"}, 406)};
    bar.Save->OnClick = [f = Clicks.Save](web::Control&) { f(); };
    bar.Cancel->OnClick = [f = Clicks.Cancel](web::Control&) { f(); };
    bar.Print->OnClick = [f = Clicks.Print](web::Control&) { f(); };
    bar.Close->OnClick = [f = Clicks.Close](web::Control&) { f(); };
    return bar;
}

void BindVoucherEdit(web::Edit* Edit, db::DataSet& DataSet, const char* Field, bool IsDate, const bool& Showing,
                     std::function<void()> RefuseAmount) {
    Edit->SetHint(Field);
    Edit->OnChange = [Edit, &DataSet, Field, IsDate, &Showing, RefuseAmount = std::move(RefuseAmount)](web::Control&) {
        if (Showing || Edit->ReadOnly() || !DataSet.active()) return;
        db::Field& f = DataSet[Field];
        if (f.type() == db::FieldType::Currency && !Edit->Text().empty() && !db::Money::parse(Edit->Text()))
            RefuseAmount();
        DataSet.edit();
        if (IsDate)
            f.setValue(VoucherDateValue(Edit->Text()));
        else if (Edit->Text().empty() && f.type() != db::FieldType::String)
            f.clear();
        else
            f.setEditText(Edit->Text());
    };
}

std::string VoucherAmountInWords(const db::DataSet& DataSet) {
    const db::Money credits = DataSet["Credits"].isNull() ? db::Money() : DataSet["Credits"].asCurrency();
    const db::Money debits = DataSet["Debits"].isNull() ? db::Money() : DataSet["Debits"].asCurrency();
    if (credits == debits) return {};
    const db::Money amount = credits == db::Money() ? debits : credits;
    return LangText(AmountToArabicWords(kDefaultCurrencyNames, amount), AmountToEnglishWords(amount));
}

void PickVoucherDate(db::DataSet& DataSet, const std::string& Field, std::function<void()> Done) {
    PickCalendarDate([&DataSet, Field, Done = std::move(Done)](int Date) {
        if (!DataSet.active() || DataSet.isEmpty()) return;
        DataSet.edit();
        DataSet[Field].setValue(Date);
        Done();
    });
}

void HandleVoucherKey(web::KeyEvent& Key, const db::DataSet& DataSet, const TVoucherActions& Actions) {
    if (Key.Is("F10")) {
        Key.handled = true;
        if (DataSet.active() && DataSet.inEditMode()) Actions.Save();
        Actions.Print();
    } else if (Key.Is("F12")) {
        Key.handled = true;
        Actions.Save();
    } else if (Key.Is("z", true) || Key.Is("Z", true)) {
        Key.handled = true;
        Actions.Cancel();
    } else if (Key.Is("x", true) || Key.Is("X", true)) {
        Key.handled = true;
        Actions.Close();
    }
}

void PrintVoucher(db::DataSet& DataSet, const std::string& Report) {
    report::Report r;
    if (!LoadReport(r, Report, -1)) return;
    r.BindDataset("db", std::make_shared<report::DataSetSource>(DataSet));
    report::PreparedReport prepared = r.Prepare();
    PrintReceipt(prepared, false, false, false);
}
