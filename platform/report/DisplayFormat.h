#pragma once
#include <string>
#include <string_view>

#include "platform/report/Value.h"

namespace report {

// Turns a value into the text a memo prints, by the memo's display format:
//   ""                      the value as it is (numbers without trailing zeros)
//   "money"                 "#,##0.00"
//   "integer"               "0"
//   "number:<pattern>"      pattern of digits: "0" forces a digit, "#" shows one when
//                           needed, a "," before the point groups thousands
//                           ("#,##0.00" -> 12,345.50; "0.##" -> 3.5)
//   "date[:<pattern>]"      integer yyyymmdd; pattern of dd, mm, yyyy (default dd/mm/yyyy)
//   "time[:<pattern>]"      integer hhmm; pattern of hh, nn (default hh:nn)
// Null prints as "", a date 0 as "". Text that is not a number prints as it is.
std::string FormatValue(const Value& value, std::string_view format);

}  // namespace report
