#pragma once
// The collecting and outlay voucher forms live in the accounts layer; the bill and order forms
// (restaurant) and the bills list open them through these openers, and the session's
// customer-ledger posting (used when a bill is deleted) is an accounts routine reached through
// the ledger hook. app/ fills both at start, before the first session; afterwards they are
// only read. An opener that is not filled does nothing.
#include <functional>
#include <utility>

#include "platform/db/Money.h"

class TBill;

// Runs when the voucher form closes (the opener reloads the bill or order it shows).
using TVoucherClosed = std::function<void()>;

struct TVoucherOpeners {
    // VoucherId <= 0 opens a new voucher; a positive number opens that voucher.
    std::function<void(const TBill& Bill, int VoucherId, const TVoucherClosed& OnClosed)> ShowCollectForBill;
    std::function<void(const TBill& Bill, int VoucherId, const TVoucherClosed& OnClosed)> ShowOutlayForBill;
    std::function<void(int OrderId, int CustId, int VoucherId, const TVoucherClosed& OnClosed)> ShowCollectForOrder;
    std::function<void(int OrderId, int CustId, int VoucherId, const TVoucherClosed& OnClosed)> ShowOutlayForOrder;
    // Posts (Debit, Credit) into the customer's ledger month of Date; false on failure.
    std::function<bool(db::Money CustId, int Date, db::Money Debit, db::Money Credit)> DoUpdateCustLedger;
};

inline TVoucherOpeners& VoucherOpenersSlot() {
    static TVoucherOpeners openers;
    return openers;
}
inline void SetVoucherOpeners(TVoucherOpeners Openers) { VoucherOpenersSlot() = std::move(Openers); }
inline const TVoucherOpeners& VoucherOpeners() { return VoucherOpenersSlot(); }

// The openers as free procedures; each does nothing while its form is not registered.
inline void ShowCollectForBill(const TBill& Bill, int VoucherId, const TVoucherClosed& OnClosed = {}) {
    if (VoucherOpeners().ShowCollectForBill) VoucherOpeners().ShowCollectForBill(Bill, VoucherId, OnClosed);
}
inline void ShowOutlayForBill(const TBill& Bill, int VoucherId, const TVoucherClosed& OnClosed = {}) {
    if (VoucherOpeners().ShowOutlayForBill) VoucherOpeners().ShowOutlayForBill(Bill, VoucherId, OnClosed);
}
inline void ShowCollectForOrder(int OrderId, int CustId, int VoucherId, const TVoucherClosed& OnClosed = {}) {
    if (VoucherOpeners().ShowCollectForOrder)
        VoucherOpeners().ShowCollectForOrder(OrderId, CustId, VoucherId, OnClosed);
}
inline void ShowOutlayForOrder(int OrderId, int CustId, int VoucherId, const TVoucherClosed& OnClosed = {}) {
    if (VoucherOpeners().ShowOutlayForOrder) VoucherOpeners().ShowOutlayForOrder(OrderId, CustId, VoucherId, OnClosed);
}
// "Payment" of a bill: a collecting voucher when dues are above zero, an outlay voucher when
// they are below (the customer overpaid), nothing at zero.
inline void ShowPaymentForBill(const TBill& Bill, db::Money Dues, const TVoucherClosed& OnClosed = {}) {
    if (Dues > db::Money()) ShowCollectForBill(Bill, -1, OnClosed);
    else if (Dues < db::Money()) ShowOutlayForBill(Bill, -1, OnClosed);
}
// The session's customer-ledger posting; false while the ledgers are not registered.
inline bool DoUpdateCustLedger(db::Money CustId, int Date, db::Money Debit, db::Money Credit) {
    return VoucherOpeners().DoUpdateCustLedger && VoucherOpeners().DoUpdateCustLedger(CustId, Date, Debit, Credit);
}
