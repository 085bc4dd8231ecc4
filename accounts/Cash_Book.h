#pragma once
// TCashBook: the day sheet of the cash box. For one day and one user (or all users) it lists
// the day's cash vouchers and shows the cash, cheque and card boxes and their total: balance
// before the day, the day's credits and debits, balance after the day. From it the user steps
// through the days, picks the user, edits, cancels or prints, and starts the cash box vouchers.
#include <array>
#include <memory>

#include "complib/T60_Ado.h"
#include "complib/T60_Classes.h"
#include "core/Form_Components.h"
#include "platform/web/Form.h"

namespace web {
class DBGrid;
class DBText;
class Label;
class MenuItem;
class PopupMenu;
class SpeedButton;
}  // namespace web

class TCashBook : public web::Form, public TFormComponents {
public:
    TCashBook();
    ~TCashBook() override;

    web::SpeedButton *btnPrior, *btnNext, *btnDate, *btnUser, *btnEdit, *btnDel, *BtnDeposit, *BtnDraw, *btnchequeDraw,
        *btnCardDraw, *btnPrint, *btnClose;
    web::Label *DateName, *SelectedUser;
    web::DBGrid* G;
    web::DBText *UserName, *xdbText1;
    // Figures by row (previous, credits, debits, current) and column (cash, cheques, cards, total).
    std::array<std::array<web::Label*, 4>, 4> Figures{};
    web::PopupMenu* Menu;

    std::unique_ptr<Tx60ADODataSet> db;
    Tx60MsgHolder Fx;

    int BookDate = 0;  // D, yyyymmdd
    int BookUser = 0;  // U, 0 for all users

    void LoadCashBookDay();
    void ShowCashBookTotals();
    void FillUsersMenu();
    void ChooseUser(int User, const std::string& Caption);
    void StepDay(int Days);
    void EditVoucher();
    void DeleteVoucher();
    void NewCashBoxVoucher(int VoucherType);
    void Print();

private:
    void BuildControls();
    void FormCreate();
    void AfterScroll();
    void CalcFields();
    void ShowAllUsersCaption();
};

// Opens the cash book when the user may open Cash_Book (a book already open comes to the front).
void ShowCashBook();
