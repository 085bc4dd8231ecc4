#pragma once
// Cash transfers between users: an amount of cash leaves one user's cash box for another's
// (a cashier hands the day's takings to a manager). A transfer is one CashTransfer row and two
// cash vouchers, a draw (type 4) of the giving user and a deposit (type 3) of the receiving
// user, both marked Is_Transfer; the ledgers do not change, the cash as a whole stays the same.
//
// TCashTransfer lists one day's transfers; TNewCashTransfer writes a new one. The row and its
// two vouchers are written in one transaction under the numbering lock: all three or nothing.
// A saved transfer is not changed afterwards.
#include <functional>
#include <memory>
#include <string>

#include "complib/T60_Ado.h"
#include "complib/T60_Classes.h"
#include "core/Form_Components.h"
#include "platform/web/Form.h"

namespace web {
class Button;
class DateTimePicker;
class DBGrid;
class Edit;
class Label;
class Panel;
class SpeedButton;
}  // namespace web

class TNewCashTransfer : public web::Form, public TFormComponents {
public:
    TNewCashTransfer();
    ~TNewCashTransfer() override;

    web::Panel* DataPanel;
    web::Edit *xTransfer_id, *eTransfer_date, *xAmount, *xRemarks;
    web::Button *xTransfer_date, *xUser_ID_From, *xUser_ID_To;
    web::DateTimePicker* TransferTime;
    web::Label *x11Label1, *x11Label2, *CurCashAmountFrom, *CurCashAmountTo, *xDeletedStatus;
    web::SpeedButton *btnSave_db, *btnCancel_db, *btnClose;

    std::unique_ptr<Tx60ADODataSet> db;
    Tx60MsgHolder Fx;

    // Opens the form's dataset inserting a new transfer with its defaults.
    void OpenNewTransfer();
    void Save();
    // Sets the giving (From) or receiving user as the user picker's OK does.
    void SetUser(bool From, int UserId, const std::string& UserName);

private:
    void BuildControls();
    void BindEdit(web::Edit* Edit, const char* Field);
    void PickUser(bool From);
    void PickDate();
    void NewRecord();
    void BeforePost();
    void CalcFields();
    void ShowRecord();
    std::string Msg(int Item) const;
    bool showing_ = false;
};

class TCashTransfer : public web::Form, public TFormComponents {
public:
    TCashTransfer();
    ~TCashTransfer() override;

    web::SpeedButton *btnNew, *btnDate, *btnPrior, *btnNext, *btnPrint, *btnClose;
    web::Label *DateName, *SelectedUser;
    web::DBGrid* G;
    std::unique_ptr<Tx60ADODataSet> db;

    int Day = 0;  // yyyymmdd

    void LoadCashTransferDay();
    void StepDay(int Days);
    void NewTransfer();
    void Print();
};

// The day list (a list already open comes to the front), after the "Open" right of Cash_Transfer.
void ShowCashTransfer();
// The entry form on a new transfer, modal, after the "Open" right of New_Cash_Transfer;
// OnClosed runs when it closes.
void ShowNewCashTransfer(const std::function<void()>& OnClosed = {});
