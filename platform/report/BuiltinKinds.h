#pragma once
#include <functional>

#include "platform/report/ObjectKinds.h"

namespace report {

// The classes every template may use: "Memo" (text with [expressions]), "Picture",
// "Line" and "Rect". Called once when the registry is first used.
void RegisterBuiltinKinds(const std::function<void(const std::string&, std::shared_ptr<const ObjectKind>)>& add);

}  // namespace report
