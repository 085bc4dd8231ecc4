#pragma once
// Registers the collecting and outlay voucher forms at start: the voucher openers the bill
// and order forms call, and the session's customer-ledger posting.
void RegisterVouchers();
