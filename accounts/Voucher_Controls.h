#pragma once
// What the voucher forms share: the integer date as the edits show and read it, the builders
// of their labels, edits, date buttons and tool buttons, and the refusal of a transfer half.
#include <string>

#include "platform/db/Variant.h"
#include "platform/web/BiText.h"

namespace db {
class DataSet;
}
namespace web {
class Button;
class Control;
class Edit;
class Form;
class Label;
class SpeedButton;
}  // namespace web

// Integer dates are shown and typed as yyyy-mm-dd; "" for Null or 0.
std::string VoucherDateText(const db::Variant& Date);
// The digits of Text as an integer date; Null for no digits, 0 for more than a date can hold.
db::Variant VoucherDateValue(const std::string& Text);

web::Label* NewVoucherLabel(web::Control* Parent, const char* Name, web::BiText Caption, int Left, int Top);
web::Edit* NewVoucherEdit(web::Control* Parent, const char* Name, int Left, int Top, int Width);
// The "..." button beside a date edit; its hint names the date field.
web::Button* NewVoucherDateButton(web::Control* Parent, const char* Name, const std::string& Field, int Left, int Top);
web::SpeedButton* NewVoucherTool(web::Control* Parent, const char* Name, web::BiText Caption, int Left);

// A voucher that is one half of a cash transfer is changed only with its transfer.
[[noreturn]] void RefuseTransferVoucher(web::Form* Form);

// Drops the record being edited (without the dataset's after-cancel handling) and closes the
// dataset. A plain close would post it, outside the save's checks and transaction.
void CloseDiscarding(db::DataSet& DataSet);
