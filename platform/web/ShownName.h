#pragma once
// The name a window shows for a control, by which a box speaks of the field it stands for: a
// check box's own caption, else the label beside it (before it, on its row or, for a control
// taller than a line, at its first line) or just above it. A label beside another control
// names that one only. A label's closing colon is not part of the name. Empty when the window
// shows none.
#include <exception>

#include "platform/web/BiText.h"

namespace web {

class Control;

BiText ShownName(const Control& c);
// Names the field of a value refused for it (db::ValueRefused) by `name`, when it has no name
// yet: the control it was typed into calls this on the failure that passes through it.
void NameRefusedField(std::exception& e, const BiText& name);
// The same by the name c's window shows for it.
void NameRefusedField(std::exception& e, const Control& c);

}  // namespace web
