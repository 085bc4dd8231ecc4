#include "restaurant/Rest_Invoice.h"

#include <cstdint>

#include "complib/T11_Dates.h"
#include "core/Common_Controls.h"
#include "core/Common_Types.h"
#include "core/DataFrTools.h"
#include "core/Form_Prepare.h"
#include "core/MainForm.h"
#include "core/MainModule.h"
#include "core/Report_Print.h"
#include "core/Screen_Openers.h"
#include "core/Voucher_Openers.h"
#include "platform/os/Abort.h"
#include "platform/os/Text.h"
#include "platform/report/DataSetSource.h"
#include "platform/report/Report.h"
#include "platform/web/Buttons.h"
#include "platform/web/DBGrid.h"
#include "platform/web/Inputs.h"
#include "platform/web/Session.h"
#include "platform/web/StdControls.h"
#include "platform/web/Timer.h"
#include "restaurant/Bill_Totals.h"
#include "restaurant/Bill_View.h"
#include "restaurant/Floor_Services.h"
#include "restaurant/Select_Item.h"
#include "restaurant/Table_State.h"
#include "restaurant/Vela_Table.h"

TBillFormEnv BillSessionEnv(const TBillFormKind& Kind) {
    TBillFormEnv e;
    TUniMainModule* m = GetMainModule();
    if (!m) return e;
    // The session's connection as the floor plan reaches it (statements in the history log).
    const auto& services = FloorPlanServices();
    e.Db = services.Db ? services.Db() : TTableDb{&m->Conn, m->UserInfo.User_id, {}, WriteLog};
    e.Arabic = m->RTL();
    e.UserName = m->UserInfo.User_name;
    const char* key = Kind.ScreenKey;
    e.Allowed = [key](const std::string& action) { return CheckPermission(key, action); };
    e.TaxPercentage = [] {
        TUniMainModule* mm = GetMainModule();
        return mm ? mm->SetupData.Taxpercentage : db::Money();
    };
    e.ShowError = [](const std::string& text) { ShowMsg(text); };
    return e;
}

TRestInvoice::TRestInvoice() : TRestInvoice(kTableBillKind, "RestInvoice") {}

TRestInvoice::TRestInvoice(const TBillFormKind& Kind, const char* FormName) : web::Form(FormName) {
    SetCaption(web::BiText("Resturant Invoice", "فاتورة مطعم"));
    SetBounds(0, 0, 900, 640);
    SetKeyPreview(true);

    TBillTop top = NewBillTop(this, "TableName", web::BiText("Bill Closed", "الفاتورة مغلقة"), "btn_add_db",
                              "x11dbSpeedButton6");
    TableName = top.Title;
    pBllClosed = top.Banner;
    btn_add_db = top.Add;
    btn_save_db = top.Save;
    btnCancel_db = top.Cancel;
    btn_del_db = top.Delete;
    btnPay = top.Pay;
    btnPrint_db = top.Print;
    btnRefresh = top.Refresh;
    x11dbSpeedButton6 = top.Close;
    x11dbSpeedButton6->SetHint("إهمال التعديلات");
    cbPrintPreview = top.Preview;

    PMaster = new web::Panel(this, "PMaster");
    PMaster->SetAlign(web::Align::Top);
    PMaster->SetHeight(130);
    NewBillLabel(PMaster, "lBill_id", web::BiText("Bill id", "رقم الفاتورة"), 8, 8, 80);
    xBill_id = NewBillLabel(PMaster, "xBill_id", "", 90, 8, 90);
    NewBillLabel(PMaster, "lDate", web::BiText("Date", "التاريخ"), 190, 8, 50);
    UniDBEdit2 = NewBillLabel(PMaster, "UniDBEdit2", "", 242, 8, 110);
    NewBillLabel(PMaster, "lTime", web::BiText("Time", "الوقت"), 360, 8, 50);
    sBillTime = NewBillLabel(PMaster, "sBillTime", "", 412, 8, 70);
    NewBillLabel(PMaster, "lCust", web::BiText("Customer", "العميل"), 8, 40, 80);
    xCust_id = new web::Edit(PMaster, "xCust_id");
    xCust_id->SetBounds(90, 40, 90, 26);
    xCust_id->SetCharFilter("0123456789");
    CustomerName = NewBillLabel(PMaster, "CustomerName", "", 190, 40, 250);
    btnNewCust = NewBillButton(PMaster, "btnNewCust", web::BiText("New", "جديد"), 450, 40, 60);
    NewBillLabel(PMaster, "lNotes", web::BiText("Notes", "الملاحظات"), 560, 100, 70);
    dlBillNotes = new web::ComboBox(PMaster, "dlBillNotes");
    dlBillNotes->SetBounds(632, 100, 220, 26);
    const TBillAmounts amounts = NewBillAmounts(PMaster, 72, 102, 560, 200);
    xDisc = amounts.Disc;
    xAdded_Tax_amount = amounts.Tax;
    xAdded_Tax_Perc = amounts.TaxPerc;
    pTotalPrice = amounts.Total;
    xCredits = amounts.Credits;
    xRemainder = amounts.Remainder;

    TBillLines lines = NewBillLines(this, "btn_Add_db2", 360);
    pDetails = lines.Panel;
    btn_Add_db2 = lines.Add;
    btnSave_db2 = lines.Save;
    btnCancel_db2 = lines.Cancel;
    btnDel_db2 = lines.Delete;
    xQty = lines.Qty;
    G = lines.Grid;

    Timer1 = new web::Timer(this, "Timer1");
    Timer1->SetInterval(500);

    bill_ = std::make_unique<TBillForm>(Kind, TBillFormEnv{});
    bill_->AfterCommit = [this] { Committed(); };
    BindEdits();
    OnCreate = [this](web::Form&) {
        PrepareForm(*this);
        const TUniMainModule* m = GetMainModule();
        if (!m || m->UserInfo.User_id == 0) Close();
    };
}

void TRestInvoice::Committed() {
    // The saved state is published in the save's transaction; this session's own plan shows
    // it at once.
    TMainForm* main = GetMainForm();
    TFloorPlan* plan = main ? main->FloorPlan() : nullptr;
    if (TVelaTable* tile = plan ? plan->FindTableById(unitId_) : nullptr) RefreshTile(bill_->Env().Db, *tile);
}

void TRestInvoice::SaveAndFollow(bool HeaderOnly) {
    TBillForm& b = *bill_;
    const bool wasNew = b.IsNewBill;
    if (HeaderOnly) b.SaveHeader();
    else b.HandleKey(TBillKey::F12);
    if (wasNew && !b.IsNewBill && b.CurrentId() > 0 && b.db2.active() && b.db2.isEmpty()) {
        b.InsertLine();
        OpenPicker();
    }
}

void TRestInvoice::FillNotes() {
    FillKeyCombo(*dlBillNotes, "Select Item_id, Name_a, Name_e From Lists  where List_Id= 4", "Item_id", "Name_a",
                 "Name_e", false);
}

bool TRestInvoice::Arabic() const {
    return SessionIsArabic();
}

void TRestInvoice::Guard(const std::function<void()>& action) {
    try {
        action();
    } catch (...) {
        ShowBill();
        throw;
    }
    ShowBill();
}

void TRestInvoice::BindEdits() {
    TBillForm& b = *bill_;
    b.OpenItemPicker = [this] { OpenPicker(); };
    b.Print = [this] { PrintBill(); };
    b.Payment = [this](TPaymentKind k) { Payment(k); };
    b.Close = [this] { Close(); };

    OnKeyDown = [this](web::Control&, web::KeyEvent& k) {
        TBillKey key = BillKeyOf(k);
        if (key == TBillKey::Other) return;
        k.handled = true;
        Guard([&] {
            if (key == TBillKey::F12) SaveAndFollow(false);
            else bill_->HandleKey(key);
        });
    };
    auto on = [this](web::SpeedButton* btn, std::function<void()> f) {
        btn->OnClick = [this, f](web::Control&) { Guard(f); };
    };
    on(btn_add_db, [this] { bill_->Load(0); });
    on(btn_save_db, [this] { SaveAndFollow(true); });
    on(btnCancel_db, [this] {
        bill_->CancelEdits();
        if (!bill_->db.active() || bill_->db.isEmpty()) Close();
    });
    on(btn_del_db, [this] {
        bill_->DeleteBill();
        if (!bill_->db.active() || bill_->db.isEmpty()) Close();
    });
    BindBillActionButtons(*bill_, {btn_Add_db2, btnSave_db2, btnCancel_db2, btnDel_db2, btnPay, btnPrint_db, btnRefresh},
                          [this](const std::function<void()>& action) { Guard(action); });
    x11dbSpeedButton6->OnClick = [this](web::Control&) { Close(); };
    btnNewCust->OnClick = [](web::Control&) { OpenScreen("Cust_Edit_New"); };

    xDisc->OnChange = [this](web::Control&) {
        if (showing_) return;
        Guard([&] { TypeBillDiscount(*bill_, xDisc->Text(), this); });
    };
    dlBillNotes->OnChange = [this](web::Control&) {
        if (showing_) return;
        Guard([&] {
            std::string key;
            ComboKey(*dlBillNotes, key);
            if (!bill_->db.inEditMode()) bill_->db.edit();
            bill_->db["Notes_id"].setAsInteger(key.empty() ? 0 : std::stoi(key));
        });
    };
    xCust_id->OnChange = [this](web::Control&) {
        if (showing_) return;
        Guard([&] {
            long long cust = 0;
            if (!xCust_id->Text().empty() && (!os::ParseInteger(xCust_id->Text(), cust) || cust > INT32_MAX))
                MsgAndAbort(IncorrectNumberMessage(), this);
            if (!bill_->db.inEditMode()) bill_->db.edit();
            bill_->db["Cust_id"].setAsInteger(static_cast<int>(cust));
        });
    };
    xQty->OnChange = [this](web::Control&) {
        if (showing_) return;
        Guard([&] { TypeLineQuantity(*bill_, xQty->Text(), this); });
    };
    G->OnKeyDown = [this](web::Control&, web::KeyEvent& k) {
        if (!k.Is(" ") || G->SelectedIndex() > 1) return;
        k.handled = true;
        ShowSelectItem([this](web::Form& sender, int result) {
            auto& picker = static_cast<TUniFormSelectItem&>(sender);
            if (result == web::mrOk && picker.ResultItemId != 0)
                Guard([&] { bill_->ChooseItem(picker.ResultItemId, picker.ResultPrice); });
        });
    };
    Timer1->OnTimer = [this](web::Control&) {
        const db::Field* f = bill_->db.active() ? bill_->db.findField("IsClosed") : nullptr;
        if (f && !f->isNull() && f->asBoolean()) pBllClosed->SetVisible(!pBllClosed->Visible());
    };
}

void TRestInvoice::OpenPicker() {
    PickBillItem(*bill_, [this](const std::function<void()>& action) { Guard(action); }, xQty);
}

void TRestInvoice::SetTable(int UnitId) {
    unitId_ = UnitId;
    bill_->Env() = BillSessionEnv(bill_->Kind());
    bill_->TableId = UnitId;
}

void TRestInvoice::FxBeforeOpen() {
    if (!CheckPermission(kTableBillKind.ScreenKey, "Open")) return;
    try {
        TUniMainModule* m = GetMainModule();
        TTileState tile;
        tile.TileUnitId = unitId_;
        ResetTile(tile);
        LoadTile(bill_->Env().Db, tile);
        const auto& info = tile.TileStaticInfo;
        TableName->SetCaption(std::to_string(unitId_) + " - " +
                              ((m && m->RTL()) ? info.UnitType_Name_A : info.UnitType_Name_E));
        FillNotes();
        bill_->Load(info.Bill_id > 0 ? info.Bill_id : 0);
    } catch (const os::EAbort&) {
    } catch (const std::exception& e) {
        ShowMsg(std::string("Exception: ") + e.what());
    }
    ShowBill();
}

void TRestInvoice::ShowBill() {
    showing_ = true;
    TBillForm& b = *bill_;
    const db::DataSet& h = b.db;
    bool has = h.active() && (!h.isEmpty());
    auto text = [&](const char* f) { return has && h.findField(f) ? h[f].asString() : std::string(); };
    xBill_id->SetCaption(text("Bill_id"));
    int date = has ? h["Bill_date"].asInteger() : 0;
    UniDBEdit2->SetCaption(date > 0 ? std::to_string(date / 10000) + "-" + std::to_string(date / 100 % 100 + 100).substr(1) +
                                          "-" + std::to_string(date % 100 + 100).substr(1)
                                    : std::string());
    int time = has ? h["Bill_time"].asInteger() : 0;
    sBillTime->SetCaption(has ? std::to_string(time / 100) + ":" + std::to_string(time % 100 + 100).substr(1) : "");
    xCust_id->SetText(text("Cust_id") == "0" ? "" : text("Cust_id"));
    CustomerName->SetCaption(has ? (Arabic() ? h["CustNameA"].asString() : h["CustNameE"].asString()) : "");
    ShowBillAmounts({xDisc, xAdded_Tax_amount, xAdded_Tax_Perc, pTotalPrice, xCredits, xRemainder}, h, has);
    int notes = has && !h["Notes_id"].isNull() ? h["Notes_id"].asInteger() : 0;
    int chosen = -1;
    for (std::size_t i = 0; i < dlBillNotes->Items().size(); ++i)
        if (notes > 0 && dlBillNotes->Items()[i].en.rfind(std::to_string(notes) + ":", 0) == 0) chosen = static_cast<int>(i);
    dlBillNotes->SetItemIndex(chosen);
    bool closed = has && !h["IsClosed"].isNull() && h["IsClosed"].asBoolean();
    pBllClosed->SetVisible(closed);
    PMaster->SetEnabled(!closed);
    pDetails->SetEnabled(!closed);

    db::DataSet& l = b.db2;
    if (G->DataSet() != &l) G->SetDataSet(&l);
    G->Invalidate();
    bool lines = l.active() && l.recordCount() > 0;
    xCust_id->SetEnabled(!lines);
    btnNewCust->SetEnabled(!lines);
    xQty->SetText(l.active() && (l.inEditMode() || !l.isEmpty()) ? BillAmountText(l, "Qty") : "");

    ShowBillRecordButtons(b, {btn_add_db, btn_save_db, btnCancel_db, btn_del_db, btnSave_db2, btnCancel_db2, btnDel_db2});
    // A closed table bill keeps its Delete button: deleting it is refused with its own message.
    btn_del_db->SetEnabled(has);
    showing_ = false;
}

bool PrepareBillReport(TRestInvoice& Form, std::string& PdfName) {
    TUniMainModule* m = GetMainModule();
    if (!m) return false;
    TBillForm& b = Form.Bill();
    int id = b.CurrentId();
    if (id <= 0 || b.IsNewBill) return false;
    b.Load(id);
    bool receipt = m->SetupData.UseReceiptinInv;
    report::Report rep;
    if (!LoadReport(rep, receipt ? b.Kind().ReceiptTemplate : b.Kind().Template,
                    receipt ? m->SetupData.ReceiptPrinter : -1))
        return false;
    rep.BindDataset("FrDB", std::make_shared<report::DataSetSource>(b.db));
    rep.BindDataset("frdb2", std::make_shared<report::DataSetSource>(b.db2));
    const TRecieptInfo& r = m->SetupData.RecieptInfoinv;
    rep.SetVariable("CasherName", m->UserInfo.User_name);
    rep.SetVariable("Header1", r.Header1);
    rep.SetVariable("Header2", r.Header2);
    rep.SetVariable("Header3", r.Header3);
    rep.SetVariable("Footer1", r.Footer1);
    rep.SetVariable("Footer2", r.Footer2);
    rep.SetVariable("Footer3", r.Footer3);
    report::PreparedReport prepared = rep.Prepare();
    PrintReceipt(prepared, receipt, Form.cbPrintPreview->Checked(), false);
    PdfName = "printed";
    return true;
}

void TRestInvoice::PrintBill() {
    std::string name;
    PrepareBillReport(*this, name);
}

void TRestInvoice::Payment(TPaymentKind Kind) {
    TBill bill;
    bill.GetBillInfo(bill_->Env().Db, bill_->CurrentId());
    bill.RecalcBillCosts(bill_->Env().Db);
    // The voucher form does not block: the bill reloads when it closes (credits and dues).
    auto reload = [this] {
        Guard([this] {
            bill_->PublishTable();  // credits and dues recomputed from the vouchers, the tile with them
            bill_->Reload();
        });
    };
    if (Kind == TPaymentKind::Collect) ShowCollectForBill(bill, -1, reload);
    else ShowOutlayForBill(bill, -1, reload);
}

void ShowRestInvoice(int UnitId) {
    if (!CheckPermission(kTableBillKind.ScreenKey, "Open")) return;
    web::Session* s = web::CurrentSession();
    if (!s) return;
    auto& f = s->GetForm<TRestInvoice>();
    f.SetTable(UnitId);
    f.FxBeforeOpen();
    f.Show();
}
