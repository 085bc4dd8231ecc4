#include "app/Register_Vouchers.h"

#include "accounts/Cash_Book.h"
#include "accounts/Cash_Box_Voucher.h"
#include "accounts/Cash_Transfer.h"
#include "accounts/Rep_Customers.h"
#include "accounts/Rep_ItemsSales.h"
#include "accounts/Rep_Lists.h"
#include "accounts/Rep_Tables.h"
#include "accounts/Voucher_Collect.h"
#include "accounts/Vouchers_Preview.h"
#include "core/Screen_Openers.h"
#include "core/Voucher_Openers.h"
#include "restaurant/Floor_Services.h"
#include "restaurant/Table_State.h"

namespace {

// The table menu's voucher entries: the open bill of the table, as its tile knows it.
void OpenForTable(int UnitId, bool Collect) {
    const auto& services = FloorPlanServices();
    if (!services.Db) return;
    const TTableDb db = services.Db();
    TTileState tile;
    tile.TileUnitId = UnitId;
    ResetTile(tile);
    LoadTile(db, tile);
    if (Collect) ShowCollectForBill(tile.TileBill, -1);
    else ShowOutlayForBill(tile.TileBill, -1);
}

}  // namespace

void RegisterVouchers() {
    RegisterVoucherForms();
    RegisterScreenOpener("Cash_Book", ShowCashBook);
    RegisterScreenOpener("Cash_Transfer", ShowCashTransfer);
    RegisterTableFormOpener(TTableForm::CollectForBill, [](int UnitId) { OpenForTable(UnitId, true); });
    RegisterTableFormOpener(TTableForm::OutlayForBill, [](int UnitId) { OpenForTable(UnitId, false); });
    // The cash box vouchers, each on a new voucher.
    RegisterScreenOpener("Cash_Deposit", [] { ShowCashDeposit(0); });
    RegisterScreenOpener("Cash_Draw", [] { ShowCashDraw(0); });
    RegisterScreenOpener("Cheque_Draw", [] { ShowChequeDraw(0); });
    RegisterScreenOpener("CreditCard_Draw", [] { ShowCreditCardDraw(0); });
    RegisterScreenOpener("Vouchers_Preview", ShowVouchersPreview);
    // The reports menu.
    RegisterScreenOpener("Rep_Tables", ShowRepTables);
    RegisterScreenOpener("Rep_Bills", ShowRepBills);
    RegisterScreenOpener("Rep_Customers", ShowRepCustomers);
    RegisterScreenOpener("Rep_ItemsSales", ShowRepItemsSales);
    RegisterScreenOpener("Rep_Orders", ShowRepOrders);
    RegisterScreenOpener("Rep_Tax", ShowRepTax);
    RegisterScreenOpener("Rep_Orders_Tax", ShowRepOrdersTax);
}
