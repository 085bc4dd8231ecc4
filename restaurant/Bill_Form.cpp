#include "restaurant/Bill_Form.h"

#include "platform/db/DbError.h"
#include "platform/db/PostScope.h"
#include "platform/os/Abort.h"
#include "platform/web/ErrorText.h"
#include "restaurant/Bill_Info.h"
#include "restaurant/Table_State.h"

const TBillFormKind kTableBillKind{.ScreenKey = "Rest_Invoice",
                                   .HeaderTable = "Bill",
                                   .LinesTable = "Bill_items",
                                   .KeyField = "Bill_id",
                                   .DateField = "Bill_date",
                                   .TimeField = "Bill_time",
                                   .LockedField = "IsClosed",
                                   .Template = "RestInvoice",
                                   .ReceiptTemplate = "RestInvoiceR",
                                   .OnTable = true,
                                   .HasTableColumn = true,
                                   .NeedsCustomer = false};
// A walk-in bill is a table bill without a table, with rights of its own.
const TBillFormKind kWalkInBillKind = [] {
    TBillFormKind k = kTableBillKind;
    k.ScreenKey = "Rest_Invoice_Cash";
    k.OnTable = false;
    return k;
}();
const TBillFormKind kDeliveryOrderKind{.ScreenKey = "Order_Invoice",
                                       .HeaderTable = "Orders",
                                       .LinesTable = "Orders_items",
                                       .KeyField = "Order_id",
                                       .DateField = "Order_date",
                                       .TimeField = "Order_time",
                                       .LockedField = "Delivered",
                                       .Template = "OrderInvoice",
                                       .ReceiptTemplate = "OrderInvoiceR",
                                       .OnTable = false,
                                       .HasTableColumn = false,
                                       .NeedsCustomer = true};

const web::BiText kMsgNoPermission{"You do not have permission to do this task", "ليس لديك الصلاحية لعمل هذه الوظيفة"};
const web::BiText kMsgInvalidDiscount{"Invalid discount value.", "قيمة الخصم غير صحيحة"};
const web::BiText kMsgInvalidItem{"Invalid Item name.", "اسم الصنف غير صحيح."};
const web::BiText kMsgClosedNoDelete{"Invoice is closed, you can not delete it", "الفاتورة مغلقة لا يمكن حذفها "};
const web::BiText kMsgDeliveredNoDelete{"Order is delivered , you can not delete it",
                                        "الطلبية تم تسليمها لا يمكن حذفها "};
const web::BiText kMsgCreditsNoDelete{"Invoice has Credits, you can not delete it",
                                      "الفاتورة لا يمكن حذفها  لانه مسدد عليها مبالغ"};
const web::BiText kMsgItemTwice{
    "This item is already on the bill; change the quantity of its line instead of adding it again: ",
    "هذا الصنف موجود بالفعل فى الفاتورة، عدّل كمية سطره بدلاً من إضافته مرة أخرى: "};
const web::BiText kMsgCustomerRequired{"You must Enter customer name.", "يجب ادخال اسم العميل"};
const web::BiText kMsgTableTaken{"Another user has just opened a bill on this table; it is shown now.",
                                 "قام مستخدم آخر بفتح فاتورة على هذه الطاولة للتو، وهي المعروضة الآن."};
const web::BiText kMsgOwnBillStored{
    "The bill saved as the connection to the database was lost has been stored; it is shown now.",
    "تم حفظ الفاتورة التي انقطع الاتصال بقاعدة البيانات أثناء حفظها، وهي المعروضة الآن."};
const web::BiText kMsgNoStoredBill{"This bill is not saved yet: save it before its lines.",
                                   "هذه الفاتورة لم تحفظ بعد: احفظها قبل إضافة أصنافها."};
const web::BiText kMsgSavedNotShown{
    "The save is stored, but the database cannot be reached to show it again. Open the bill again in a few seconds.",
    "تم الحفظ، ولكن تعذر الوصول إلى قاعدة البيانات لعرضه مرة أخرى. افتح الفاتورة مرة أخرى بعد ثوانٍ."};
const web::BiText kMsgBillGone{"This bill has been deleted by another user.",
                               "تم حذف هذه الفاتورة بواسطة مستخدم أخر."};

namespace {

db::Money MoneyOf(const db::Field& f) { return f.isNull() ? db::Money() : f.asCurrency(); }
int IntOf(const db::Field* f) { return (!f || f->isNull()) ? 0 : f->asInteger(); }

}  // namespace

TBillForm::TBillForm(const TBillFormKind& Kind, TBillFormEnv Env) : kind_(Kind), env_(std::move(Env)) {
    db.setName("db");
    db2.setName("db2");
    db.addCalculatedField("CustNameA", db::FieldType::String, 100);
    db.addCalculatedField("CustNameE", db::FieldType::String, 100);
    db.addCalculatedField("UserName", db::FieldType::String, 50);
    db.addCalculatedField("Remainder", db::FieldType::Currency);
    db2.addCalculatedField("ItemNameA", db::FieldType::String, 100);
    db2.addCalculatedField("ItemNameE", db::FieldType::String, 100);
    db2.addCalculatedField("Price", db::FieldType::Currency);
    InstallHeaderEvents();
    InstallLineEvents();
}

db::Connection& TBillForm::Conn() const {
    if (!env_.Db.Conn || !env_.Db.Conn->Connection()) throw db::DbError("The database connection is closed", "08003");
    return *env_.Db.Conn->Connection();
}

int TBillForm::CurrentId() const {
    if (!db.active()) return 0;
    return IntOf(db.findField(kind_.KeyField));
}

bool TBillForm::Locked() const {
    if (!db.active() || db.isEmpty() || db.state() == db::DataSetState::Insert) return false;
    const db::Field* f = db.findField(kind_.LockedField);
    return f && !f->isNull() && f->asBoolean();
}

std::string TBillForm::HeaderSql(int Id) const {
    return std::string("Select * From ") + kind_.HeaderTable + " Where " + kind_.KeyField + " = " + std::to_string(Id);
}

std::string TBillForm::LinesSql(int Id) const {
    return std::string("Select * From ") + kind_.LinesTable + " Where " + kind_.KeyField + " = " + std::to_string(Id);
}

void TBillForm::Refuse(const web::BiText& Text) {
    if (env_.ShowError) env_.ShowError(this->Text(Text));
    throw os::EAbort();
}

void TBillForm::RequireRight(const char* Action) {
    if (env_.Allowed && !env_.Allowed(Action)) Refuse(kMsgNoPermission);
}

const TBillForm::ItemInfo& TBillForm::Item(int ItemId) {
    auto it = items_.find(ItemId);
    if (it != items_.end()) return it->second;
    ItemInfo info;
    if (ItemId > 0) {
        db::Recordset rs = Conn().query("Select Name_a, Name_e, Price From Items Where Item_id = ?", {ItemId});
        if (!rs.rows.empty()) {
            info.Found = true;
            info.NameA = rs.rows[0][0].isNull() ? "" : rs.rows[0][0].toString();
            info.NameE = rs.rows[0][1].isNull() ? "" : rs.rows[0][1].toString();
            info.Price = rs.rows[0][2].isNull() ? db::Money() : rs.rows[0][2].toMoney();
        }
    }
    return items_.emplace(ItemId, info).first->second;
}

// ------------------------------------------------------------------ header

void TBillForm::InstallHeaderEvents() {
    db.beforeInsert = [this](db::DataSet&) { RequireRight("Add"); };
    db.beforeEdit = [this](db::DataSet&) {
        // A locked document takes no edits, also not through the keyboard scheme.
        if (Locked()) throw os::EAbort();
        RequireRight("Edit");
    };
    db.onNewRecord = [this](db::DataSet&) { NewHeaderDefaults(); };
    // A post that no save of the form began (the dataset posts by itself when it is closed,
    // moved or inserted into while editing) is made a whole save too.
    db.beforePost = [this](db::DataSet&) {
        if (!Conn().inTransaction()) SaveHeader();
        else BeforeHeaderPost();
    };
    db.afterPost = [this](db::DataSet&) { AfterHeaderPost(); };
    db.beforeDelete = [this](db::DataSet& ds) {
        RequireRight("Delete");
        bool locked = ds.findField(kind_.LockedField) && !ds[kind_.LockedField].isNull() && ds[kind_.LockedField].asBoolean();
        db::Money credits = MoneyOf(ds["Credits"]);
        // The row as stored decides too: closed or paid in another session since this one read it
        // (locked first, so that such a change waits for the delete or is seen by it).
        LockHeaderRow(CurrentId());
        db::Recordset rs = Conn().query(std::string("Select ") + kind_.LockedField + ", Credits From " +
                                            kind_.HeaderTable + " Where " + kind_.KeyField + " = ?",
                                        {CurrentId()});
        if (!rs.rows.empty()) {
            const db::Variant& storedLocked = rs.rows[0][0];
            const db::Variant& storedCredits = rs.rows[0][1];
            locked = locked || (!storedLocked.isNull() && storedLocked.toInt() != 0);
            if (!storedCredits.isNull() && storedCredits.toMoney() > credits) credits = storedCredits.toMoney();
        }
        if (locked) Refuse(kind_.OnTable || kind_.HasTableColumn ? kMsgClosedNoDelete : kMsgDeliveredNoDelete);
        if (credits > db::Money()) Refuse(kMsgCreditsNoDelete);
    };
    db.afterScroll = [this](db::DataSet&) {
        if (!db2.connection()) db2.setConnection(db.connection());
        db2.close();
        db2.setCommandText(LinesSql(IsNewBill ? 0 : CurrentId()));
        db2.open();
    };
    db.onCalcFields = [this](db::DataSet& ds) {
        int cust = IntOf(ds.findField("Cust_id"));
        std::string a, e;
        if (cust > 0) {
            db::Recordset rs = Conn().query("Select Name_a, Name_e From Customers Where Cust_id = ?", {cust});
            if (!rs.rows.empty()) {
                a = rs.rows[0][0].isNull() ? "" : rs.rows[0][0].toString();
                e = rs.rows[0][1].isNull() ? "" : rs.rows[0][1].toString();
            }
        }
        ds["CustNameA"].setAsString(a);
        ds["CustNameE"].setAsString(e);
        ds["UserName"].setAsString(env_.UserName);
        ds["Remainder"].setAsCurrency(MoneyOf(ds["Total_cost"]) - MoneyOf(ds["Credits"]));
    };
}

void TBillForm::NewHeaderDefaults() {
    db::Variant next = Conn().queryValue(std::string("Select Max(") + kind_.KeyField + ") From " + kind_.HeaderTable);
    db[kind_.KeyField].setAsInteger(next.isNull() ? 1 : next.toInt() + 1);
    TDateTimeInts now = NowAsDateTimeInts();
    db[kind_.DateField].setAsInteger(now.Date);
    db[kind_.TimeField].setAsInteger(now.Time);
    if (kind_.HasTableColumn) db["Table_id"].setAsInteger(kind_.OnTable ? TableId : 0);
    db["User_id"].setAsInteger(env_.Db.UserId);
    if (db.findField("IsClosed")) db["IsClosed"].setAsBoolean(false);
    if (db.findField("Delivered")) db["Delivered"].setAsBoolean(false);
    db["Paid"].setAsBoolean(false);
    db["Deleted"].setAsBoolean(false);
    db["Added_Tax_Perc"].setAsCurrency(env_.TaxPercentage ? env_.TaxPercentage() : db::Money());
}

int TBillForm::TableBillNow() {
    // Only a bill that still exists and is not cancelled holds the table.
    db::Recordset rs = Conn().query(
        "Select Units.Bill_id From Units Join Bill On (Bill.Bill_id = Units.Bill_id) Where Units.Unit_id = ? And "
        "Units.Bill_id > 0 And (Bill.Deleted = 0 Or Bill.Deleted Is Null)",
        {UnitsKeyOf(TableId)});
    return rs.rows.empty() || rs.rows[0][0].isNull() ? 0 : rs.rows[0][0].toInt();
}

void TBillForm::BeforeHeaderPost() {
    firstSave_ = false;
    if (db.state() == db::DataSetState::Insert) {
        if (kind_.OnTable) {
            int other = TableBillNow();
            if (other > 0) {
                JoinedBill = other;
                throw os::EAbort();
            }
        }
        // Drawn again here, under the series' lock, so two new bills never share a number.
        db::Variant next =
            Conn().queryValue(std::string("Select Max(") + kind_.KeyField + ") From " + kind_.HeaderTable);
        db[kind_.KeyField].setAsInteger(next.isNull() ? 1 : next.toInt() + 1);
        firstSave_ = kind_.OnTable;
    } else {
        LockHeaderRow(CurrentId());
    }
    // A walk-in bill saved with no note chosen stores note 0.
    if (kind_.HasTableColumn && !kind_.OnTable && db["Notes_id"].isNull()) db["Notes_id"].setAsInteger(0);
    RecalcTotals();
    if (kind_.NeedsCustomer) {
        // A number typed for a customer that does not exist names no customer either.
        int cust = IntOf(db.findField("Cust_id"));
        if (cust <= 0 ||
            Conn().queryValue("Select Count(*) From Customers Where Cust_id = " + std::to_string(cust)).toInt() == 0)
            Refuse(kMsgCustomerRequired);
    }
}

void TBillForm::AfterHeaderPost() {
    // From here on the header is stored (the transaction's failure puts IsNewBill back): a
    // header posted while new was inserted.
    IsNewBill = false;
    if (!firstSave_) return;
    firstSave_ = false;
    Conn().execute("Update Units Set Status_id = 2, Bill_id = ? Where Units.Unit_id = ?",
                   {db::Variant(CurrentId()), UnitsKeyOf(TableId)});
}

void TBillForm::LockHeaderRow(int Id) {
    if (Id > 0 && db::PostScope::lockRow(Conn(), kind_.HeaderTable, kind_.KeyField, Id)) return;
    // No line is stored for a document that is not stored (never saved, or deleted meanwhile).
    Refuse(Id > 0 ? kMsgBillGone : kMsgNoStoredBill);
}

TBillTotals TBillForm::StoredTotals() const {
    std::vector<TBillLineAmounts> lines;
    int id = CurrentId();
    if (id > 0 && !IsNewBill) {
        db::Recordset rs = Conn().query(std::string("Select Rate, Qty, Added_Tax_amount From ") + kind_.LinesTable +
                                            " Where " + kind_.KeyField + " = ?",
                                        {id});
        for (const auto& r : rs.rows) {
            auto m = [](const db::Variant& v) { return v.isNull() ? db::Money() : v.toMoney(); };
            lines.push_back({m(r[0]), m(r[1]), m(r[2])});
        }
    }
    return SumBillLines(lines);
}

void TBillForm::RecalcTotals() {
    TBillTotals t = StoredTotals();
    db["Added_Tax_Perc"].setAsCurrency(env_.TaxPercentage ? env_.TaxPercentage() : db::Money());
    db["Added_Tax_amount"].setAsCurrency(t.TaxTotal);
    db::Money disc = MoneyOf(db["Disc"]);
    if (!DiscountAllowed(disc, t.LinesTotal)) Refuse(kMsgInvalidDiscount);
    db::Money total = t.LinesTotal - disc;
    db["Total_cost"].setAsCurrency(total);
    // The credits as stored: a payment taken in another session since this one read the row
    // changed them (the header's post reads them under the row's lock).
    int id = CurrentId();
    if (id > 0 && !IsNewBill) {
        db::Recordset rs = Conn().query(
            std::string("Select Credits From ") + kind_.HeaderTable + " Where " + kind_.KeyField + " = ?", {id});
        if (!rs.rows.empty() && !rs.rows[0][0].isNull() && rs.rows[0][0].toMoney() != MoneyOf(db["Credits"]))
            db["Credits"].setAsCurrency(rs.rows[0][0].toMoney());
    }
    db["Dues"].setAsCurrency(total - MoneyOf(db["Credits"]));
}

void TBillForm::WriteTotals() {
    db.edit();
    db.post();  // the header's save sums the stored lines again (BeforeHeaderPost)
}

// ------------------------------------------------------------------ lines

void TBillForm::InstallLineEvents() {
    auto lineChange = [this](const char* Action) {
        return [this, Action](db::DataSet&) {
            if (Locked()) throw os::EAbort();
            RequireRight(Action);
            PostHeaderIfEditing();
            // Lines belong to a stored document only.
            if (!db.active() || IsNewBill || CurrentId() <= 0) throw os::EAbort();
        };
    };
    db2.beforeInsert = lineChange("Add");
    db2.beforeEdit = lineChange("Edit");
    db2.beforeDelete = lineChange("Delete");
    db2.afterOpen = [this](db::DataSet& ds) {
        items_.clear();
        auto bind = [this](db::Field* f, std::function<void(db::Field&)> h) {
            if (f) f->onChange = std::move(h);
        };
        bind(ds.findField("Item_id"), [this](db::Field& f) {
            if (inFieldChange_) return;
            const ItemInfo& item = Item(f.isNull() ? 0 : f.asInteger());
            db2["Qty"].setAsCurrency(db::Money::fromInt(1));
            if (item.Found) db2["Rate"].setAsCurrency(item.Price);
            else db2["Rate"].clear();
        });
        bind(ds.findField("Rate"), [this](db::Field& f) {
            if (inFieldChange_) return;
            inFieldChange_ = true;
            try {
                db2["Added_Tax_amount"].setAsCurrency(LineTax(MoneyOf(f), MoneyOf(db2["Added_Tax_Perc"])));
            } catch (...) {
                inFieldChange_ = false;
                throw;
            }
            inFieldChange_ = false;
        });
    };
    db2.onNewRecord = [this](db::DataSet& ds) {
        ds[kind_.KeyField].setAsInteger(CurrentId());
        ds["Added_Tax_Perc"].setAsCurrency(env_.TaxPercentage ? env_.TaxPercentage() : db::Money());
    };
    db2.onCalcFields = [this](db::DataSet& ds) {
        int id = IntOf(ds.findField("Item_id"));
        if (id <= 0) return;
        const ItemInfo& item = Item(id);
        ds["ItemNameA"].setAsString(item.NameA);
        ds["ItemNameE"].setAsString(item.NameE);
        ds["Price"].setAsCurrency(LinePrice(MoneyOf(ds["Rate"]), MoneyOf(ds["Added_Tax_amount"]), MoneyOf(ds["Qty"])));
    };
    db2.beforePost = [this](db::DataSet& ds) {
        if (!Conn().inTransaction()) {  // the line's save, as the header's (see db.beforePost)
            SaveLine();
            return;
        }
        const ItemInfo& item = Item(IntOf(ds.findField("Item_id")));
        if (!item.Found || (item.NameA.empty() && item.NameE.empty())) Refuse(kMsgInvalidItem);
        if (IsNewBill || IntOf(ds.findField(kind_.KeyField)) != CurrentId()) Refuse(kMsgNoStoredBill);
        LockHeaderRow(CurrentId());
    };
    db2.afterPost = [this](db::DataSet&) { WriteTotals(); };
    db2.afterDelete = [this](db::DataSet&) { WriteTotals(); };
}

// ------------------------------------------------------------------ operations

void TBillForm::Load(int Id) {
    // What was typed and not saved belongs to the document shown before: it is dropped, never
    // posted by the datasets' closing (a caller that wants it saved saves it first).
    CancelEdits();
    items_.clear();
    JoinedBill = 0;
    try {
        db.setConnection(&Conn());
        db2.setConnection(&Conn());
        db.close();
        db2.close();
        IsNewBill = Id <= 0;
        db.setCommandText(HeaderSql(IsNewBill ? 0 : Id));
        db.open();
        if (IsNewBill) db.insert();
    } catch (...) {
        // A document half loaded is no document: the form holds none.
        CancelEdits();
        db.close();
        db2.close();
        IsNewBill = false;
        throw;
    }
}

void TBillForm::Reload() {
    if (db2.active() && db2.inEditMode()) SaveLine();
    if (db.active() && db.inEditMode()) SaveHeader();
    int id = (db.active() && !db.isEmpty() && !IsNewBill) ? CurrentId() : 0;
    Load(id);
}

void TBillForm::PostHeaderIfEditing() {
    if (db.active() && db.inEditMode()) SaveHeader();
}

void TBillForm::SaveAll() {
    if (db2.active() && db2.inEditMode()) SaveLine();
    if (db.active() && db.inEditMode()) SaveHeader();
}

void TBillForm::SaveTyped() {
    if (db2.active() && db2.inEditMode() && db2.modified()) SaveLine();
    if (db.active() && db.inEditMode() && db.modified()) SaveHeader();
}

void TBillForm::InCommit(const std::function<void()>& work, db::DataSet* restore, TSaveLock lock) {
    auto header = db.saveState();
    auto lines = restore ? restore->saveState() : nullptr;
    const bool wasNew = IsNewBill;
    // A header still to be inserted draws its number, whatever saves it: under its series' lock
    // (another new bill waits for it, a payment does not).
    const bool draws = db.active() && db.state() == db::DataSetState::Insert;
    auto save = [&] {
        work();
        // The table's published state changes in the same transaction as the bill.
        PublishTable();
    };
    auto scoped = [&] {
        if (draws) db::PostScope::numbered(Conn(), kind_.HeaderTable, save);
        else save();
    };
    auto undo = [&] {
        db.restoreState(*header);
        if (restore) restore->restoreState(*lines);
        IsNewBill = wasNew;
    };
    try {
        if (lock == TSaveLock::Numbering) db::PostScope::run(Conn(), scoped);
        else if (draws) db::PostScope::numbered(Conn(), kind_.HeaderTable, save);
        else db::PostScope::whole(Conn(), save);
    } catch (const db::DbError& e) {
        // Stored although the disk complained, or maybe stored as the connection went at the
        // COMMIT: the form keeps what it saved, since saving it again could store it twice.
        if (!db::MayHaveCommitted(e.sqlState())) undo();
        else if (draws) ownUncertainBill_ = CurrentId();
        throw;
    } catch (...) {
        undo();
        throw;
    }
}

void TBillForm::Save(const std::function<void()>& work, db::DataSet* restore, TSaveLock lock,
                     const std::function<void()>& after) {
    try {
        InCommit(work, restore, lock);
    } catch (const db::DbError& e) {
        if (!db::MayHaveCommitted(e.sqlState())) throw;
        // The save is kept as made: the form goes on from it as from any save, and the failure
        // is what the user is told (a failure to show the save again goes to the log). Whether a
        // COMMIT the connection went with was stored only reading again tells: the form then
        // shows the document as stored.
        try {
            after();
            if (e.sqlState() == db::sqlstate::kCommitOutcomeUnknown && db.active() && !db.isEmpty() && !IsNewBill &&
                CurrentId() > 0)
                Load(CurrentId());
        } catch (const os::EAbort&) {
        } catch (const std::exception& shown) {
            web::LogFailure(shown, "TBillForm, showing a save that may have been stored: ");
        } catch (...) {
        }
        throw;
    }
    try {
        after();
    } catch (const os::EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // The save is stored; only showing it again failed, whatever failed: that is no failure
        // of the save.
        web::LogFailure(e, "TBillForm, showing a stored save: ");
        if (env_.ShowError) env_.ShowError(Text(kMsgSavedNotShown));
        throw os::EAbort();
    }
}

void TBillForm::SaveHeader() {
    if (!db.active() || !db.inEditMode()) return;
    bool wasNew = IsNewBill || db.state() == db::DataSetState::Insert;
    JoinedBill = 0;
    try {
        Save([&] { db.post(); }, nullptr, TSaveLock::BillRow, [&] {
            if (wasNew) Load(CurrentId());
            if (AfterCommit) AfterCommit();
        });
    } catch (const os::EAbort&) {
        if (JoinedBill <= 0) throw;
        // Another session made this table's bill meanwhile: show that bill instead (Load drops
        // the new bill's edits).
        int joined = JoinedBill;
        Load(joined);
        JoinedBill = joined;
        if (env_.ShowInfo) env_.ShowInfo(Text(joined == ownUncertainBill_ ? kMsgOwnBillStored : kMsgTableTaken));
        if (AfterCommit) AfterCommit();
    }
}

void TBillForm::InsertLine() {
    if (!db.active()) throw os::EAbort();  // no document shown: no line to start
    PostHeaderIfEditing();
    if (db2.active() && db2.inEditMode()) SaveLine();
    db2.insert();
}

void TBillForm::InsertLineByPicker() {
    InsertLine();
    try {
        if (OpenItemPicker) OpenItemPicker();
    } catch (...) {
        if (db2.active() && db2.state() == db::DataSetState::Insert && !db2.modified()) db2.cancel();
        throw;
    }
}

void TBillForm::ChooseItem(int ItemId, db::Money Price) {
    if (ItemId == 0) return;
    if (!db2.inEditMode()) db2.edit();
    db2["Item_id"].setAsInteger(ItemId);
    db2["Qty"].setAsCurrency(db::Money::fromInt(1));
    db2["Rate"].setAsCurrency(Price);
}

void TBillForm::SaveLine() {
    if (!db2.active() || !db2.inEditMode()) return;
    try {
        Save([&] { db2.post(); }, &db2, TSaveLock::BillRow, [&] {
            if (AfterCommit) AfterCommit();
        });
    } catch (const db::DbError& e) {
        // A bill holds one line per item (its key): the second line of an item is refused by name.
        if (e.sqlState() != db::sqlstate::kUniqueViolation) throw;
        const ItemInfo& item = Item(IntOf(db2.findField("Item_id")));
        if (env_.ShowError) env_.ShowError(Text(kMsgItemTwice) + (env_.Arabic ? item.NameA : item.NameE));
        throw os::EAbort();
    }
}

void TBillForm::DeleteLine() {
    if (!db2.active()) return;
    if (db2.state() == db::DataSetState::Insert) {
        db2.cancel();
        return;
    }
    if (db2.isEmpty()) return;
    Save(
        [&] {
            LockHeaderRow(CurrentId());
            db2.deleteRecord();
        },
        &db2, TSaveLock::BillRow, [&] {
            if (AfterCommit) AfterCommit();
        });
}

void TBillForm::CancelEdits() {
    if (db.active() && db.inEditMode()) db.cancel();
    if (db2.active() && db2.inEditMode()) db2.cancel();
}

void TBillForm::DeleteBill() {
    if (!db.active()) return;
    if (db.state() == db::DataSetState::Insert) {
        db.cancel();
        return;
    }
    if (db.isEmpty()) return;
    if (db.state() == db::DataSetState::Edit) db.cancel();
    int id = CurrentId();
    Save(
        [&] {
            db.deleteRecord();
            Conn().execute(std::string("Delete From ") + kind_.LinesTable + " Where " + kind_.KeyField + " = " +
                           std::to_string(id));
            if (kind_.OnTable)
                Conn().execute("Update Units Set Status_id = 0, Bill_id = 0 Where " + UnitsKeyCondition(TableId) +
                               " And Bill_id = " + std::to_string(id));
        },
        nullptr, TSaveLock::Numbering, [&] {
            db2.close();
            IsNewBill = false;
            if (AfterCommit) AfterCommit();
        });
}

bool TBillForm::HandleKey(TBillKey Key) {
    auto run = [](const std::function<void()>& f) {
        if (f) f();
    };
    switch (Key) {
        case TBillKey::F7:
            // Without the right to add, a new bill was never started and has no lines to add to.
            RequireRight("Add");
            InsertLineByPicker();
            return true;
        case TBillKey::F10:
            SaveAll();
            run(Print);
            return true;
        case TBillKey::F11: {
            TPaymentKind kind = PaymentFor();
            if (kind != TPaymentKind::None && Payment) Payment(kind);
            return true;
        }
        case TBillKey::F12: SaveAll(); return true;
        case TBillKey::CtrlDelete:
            if (db.active() && db.inEditMode()) DeleteBill();
            if (db2.active() && db2.inEditMode()) DeleteLine();
            return true;
        case TBillKey::CtrlZ: CancelEdits(); return true;
        case TBillKey::CtrlX: run(Close); return true;
        case TBillKey::Other: break;
    }
    return false;
}

TPaymentKind TBillForm::PaymentFor() {
    SaveAll();
    if (!db.active() || db.isEmpty() || IsNewBill) return TPaymentKind::None;
    db::Money dues;
    if (kind_.HasTableColumn) {
        // The dues as the vouchers booked against the bill make them now.
        TBill bill;
        bill.GetBillInfo(env_.Db, CurrentId());
        bill.RecalcBillCosts(env_.Db);
        dues = bill.Dues;
    } else {
        // The stored row: vouchers taken meanwhile (here or in another session) changed it.
        db::Recordset rs = Conn().query(std::string("Select Total_cost, Credits From ") + kind_.HeaderTable +
                                        " Where " + kind_.KeyField + " = " + std::to_string(CurrentId()));
        if (rs.rows.empty()) return TPaymentKind::None;
        auto m = [](const db::Variant& v) { return v.isNull() ? db::Money() : v.toMoney(); };
        dues = m(rs.rows[0][0]) - m(rs.rows[0][1]);
    }
    if (dues > db::Money()) return TPaymentKind::Collect;
    if (dues < db::Money()) return TPaymentKind::Outlay;
    return TPaymentKind::None;
}

void TBillForm::PublishTable() {
    if (kind_.OnTable) ::PublishTable(env_.Db, TableId);
}
