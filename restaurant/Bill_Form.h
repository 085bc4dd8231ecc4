#pragma once
// The shared logic of the bill-like forms: a header dataset `db` and a lines dataset `db2`,
// numbering, line handling, the totals rule, discount, credits and dues, the delete rules and
// (for table bills) the table's Units row. The table bill, the walk-in bill and the delivery
// order differ only by the rows of TBillFormKind. The web forms bind their controls to the
// two datasets and call the operations below; everything that must be whole runs in a
// transactional post scope.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "complib/T60_Ado.h"
#include "platform/db/Money.h"
#include "platform/web/BiText.h"
#include "restaurant/Bill_Totals.h"
#include "restaurant/Table_Db.h"

struct TBillFormKind {
    const char* ScreenKey;    // rights and the data-change hook
    const char* HeaderTable;  // "Bill" / "Orders"
    const char* LinesTable;   // "Bill_items" / "Orders_items"
    const char* KeyField;     // "Bill_id" / "Order_id"
    const char* DateField;
    const char* TimeField;
    const char* LockedField;      // "IsClosed" / "Delivered": a locked document is read-only
    const char* Template;         // report template on the default printer
    const char* ReceiptTemplate;  // the receipt variant
    bool OnTable;                 // Table_id is the table's number and the first save marks it busy
    bool HasTableColumn;          // the header has Table_id (0 for a walk-in bill)
    bool NeedsCustomer;           // the header cannot be saved without a customer
};

extern const TBillFormKind kTableBillKind;      // TRestInvoice
extern const TBillFormKind kWalkInBillKind;     // TRestInvoiceCash
extern const TBillFormKind kDeliveryOrderKind;  // TOrderInvoice

// Message texts of the bill forms.
extern const web::BiText kMsgNoPermission;
extern const web::BiText kMsgInvalidDiscount;  // Fx 3
extern const web::BiText kMsgInvalidItem;      // Fx 4
extern const web::BiText kMsgClosedNoDelete;
extern const web::BiText kMsgDeliveredNoDelete;
extern const web::BiText kMsgCreditsNoDelete;
extern const web::BiText kMsgCustomerRequired;  // orders, Fx 1
extern const web::BiText kMsgTableTaken;        // a new bill joined the one another user just made
extern const web::BiText kMsgOwnBillStored;     // ... the one this form saved as its connection went
extern const web::BiText kMsgNoStoredBill;      // a line for a document never saved
extern const web::BiText kMsgBillGone;          // a line for a document deleted meanwhile
extern const web::BiText kMsgSavedNotShown;     // stored, but not read back

// What the form logic needs of its session.
struct TBillFormEnv {
    TTableDb Db;
    bool Arabic = false;
    std::string UserName;  // the logged-in user, shown and printed as the cashier
    // The right of the session's user for the kind's screen key ("Add", "Edit", "Delete").
    std::function<bool(const std::string& Action)> Allowed;
    // The VAT percentage setting as it is now.
    std::function<db::Money()> TaxPercentage;
    // The error box (the caller then aborts silently).
    std::function<void(const std::string& Text)> ShowError;
    // An information box (the action goes on).
    std::function<void(const std::string& Text)> ShowInfo;
};

// The keyboard scheme shared by the bill-like forms.
enum class TBillKey { F7, F10, F11, F12, CtrlDelete, CtrlZ, CtrlX, Other };
// What "Payment" opens for the dues of a bill.
enum class TPaymentKind { None, Collect, Outlay };

class TBillForm {
public:
    TBillForm(const TBillFormKind& Kind, TBillFormEnv Env);
    virtual ~TBillForm() = default;
    TBillForm(const TBillForm&) = delete;
    TBillForm& operator=(const TBillForm&) = delete;

    const TBillFormKind& Kind() const { return kind_; }
    TBillFormEnv& Env() { return env_; }

    Tx60ADODataSet db;   // the header
    Tx60ADODataSet db2;  // the lines

    // The table (0 for documents without one) new bills are made for.
    int TableId = 0;
    // True while the shown header has never been saved.
    bool IsNewBill = false;
    // The number of the document shown (0 before a new one is saved).
    int CurrentId() const;
    // True while the document shown is closed (bill) or delivered (order): it is read-only,
    // though it can still be printed and paid.
    bool Locked() const;

    // Opens the document (its lines follow); 0 or below starts a new one in memory. Edits not
    // saved are dropped first; a failed load leaves no document open.
    void Load(int Id);
    // Re-reads the document shown (posting pending edits first); a new one when none is shown.
    void Reload();
    // Saves pending edits of the lines, then of the header (F12).
    void SaveAll();
    // The same for what was typed only: a new record nothing was typed into stays unsaved.
    void SaveTyped();
    // Saves the header whole: numbering, the table's row and the totals in one transaction.
    // When another session made this table's bill meanwhile (or this form's own save was stored
    // as its connection went), that bill is loaded instead, the user is told (ShowInfo) and
    // JoinedBill tells its number.
    void SaveHeader();
    int JoinedBill = 0;
    // Posts the header when it is being edited (before any line work).
    void PostHeaderIfEditing();

    // Starts a line (the header is saved first when needed).
    void InsertLine();
    // Starts a line and opens the item picker for it (F7). A picker that cannot open throws;
    // the line begun for it is dropped then, so no later save refuses it as a line without item.
    void InsertLineByPicker();
    // The picker's answer: the chosen item with its price on the current line.
    void ChooseItem(int ItemId, db::Money Price);
    // Saves the current line with the header's recalculated totals in one transaction.
    void SaveLine();
    // Deletes the current line and recalculates the header in one transaction.
    void DeleteLine();
    // Cancels pending edits of the header and the lines (Ctrl+Z).
    void CancelEdits();
    // Deletes the document under the delete rules: its lines go with it and its table is freed
    // when the table still points to it.
    void DeleteBill();

    // The totals of the stored lines of the document shown.
    TBillTotals StoredTotals() const;
    // Sets the header's Total_cost, VAT and Dues from the stored lines (the discount checked)
    // and the stored credits.
    void RecalcTotals();

    // Called after every committed change of the document.
    std::function<void()> AfterCommit;

    // What the form does beyond the data steps: open the item picker for a new line, print,
    // take a payment, close. Unset hooks do nothing.
    std::function<void()> OpenItemPicker;  // throws when the picker cannot open
    std::function<void()> Print;
    std::function<void(TPaymentKind)> Payment;
    std::function<void()> Close;
    // F7 saves and starts a line with the picker; F10 saves and prints; F11 saves and takes a
    // payment; F12 saves; Ctrl+Delete deletes what is being edited; Ctrl+Z cancels; Ctrl+X
    // closes. Answers whether the key was one of them.
    bool HandleKey(TBillKey Key);
    // Saves pending edits, then decides the voucher: none when the total equals the credits,
    // else by the sign of the dues recomputed from the vouchers.
    TPaymentKind PaymentFor();
    // Republishes the table's state (status, totals) for every session's floor plan; every
    // committed change of a table bill does it inside its transaction.
    void PublishTable();

    // The item names and price of a line, read once per item while the lines are open.
    struct ItemInfo {
        bool Found = false;
        std::string NameA, NameE;
        db::Money Price;
    };
    const ItemInfo& Item(int ItemId);

protected:
    [[noreturn]] void Refuse(const web::BiText& Text);
    void RequireRight(const char* Action);
    std::string Text(const web::BiText& t) const { return t.Pick(env_.Arabic); }
    std::string LinesSql(int Id) const;
    std::string HeaderSql(int Id) const;
    db::Connection& Conn() const;

private:
    void InstallHeaderEvents();
    void InstallLineEvents();
    void NewHeaderDefaults();
    void BeforeHeaderPost();
    void AfterHeaderPost();
    int TableBillNow();
    void LockHeaderRow(int Id);
    void WriteTotals();
    // What a save holds besides its transaction: the numbering lock for a deletion (which must
    // not cross a payment's save); the lock of the bills' (or orders') number series for a new
    // one, whichever lock its save asked for; the bill's own row for a
    // change of its lines and totals, which is locked first (LockHeaderRow), so that saves on
    // other bills go on meanwhile.
    enum class TSaveLock { Numbering, BillRow };
    // A failure rolls everything back and puts the datasets and IsNewBill back as they were;
    // a commit that may have stored the save (db::MayHaveCommitted) leaves them as saved.
    void InCommit(const std::function<void()>& work, db::DataSet* restore, TSaveLock lock);
    // InCommit, then after (what follows a save: reading it back, redrawing): also when the
    // commit may have stored the save (db::MayHaveCommitted), whose error then passes on, and
    // the document is read again when the connection went at the COMMIT. A database failure of
    // after is told as a save stored but not shown again.
    void Save(const std::function<void()>& work, db::DataSet* restore, TSaveLock lock,
              const std::function<void()>& after);

    const TBillFormKind& kind_;
    TBillFormEnv env_;
    bool inFieldChange_ = false;
    bool firstSave_ = false;
    // The number of the last new document whose save may have been stored as its connection
    // went: a new bill that later finds it on its table joins it as this form's own.
    int ownUncertainBill_ = 0;
    std::map<int, ItemInfo> items_;
};
