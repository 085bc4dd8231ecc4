#pragma once
// Asynchronous dialogs of the current session: they return at once, and the answer comes
// back through the callback as a later event (modal results: 1 OK, 2 Cancel, 6 Yes, 7 No).
#include <functional>
#include <string>

#include "platform/web/Session.h"

namespace web {

// An error, information or warning box with an OK button; nothing comes back.
void MessageDlg(const std::string& text, MessageKind kind = MessageKind::Info, const std::string& title = {});
// A Yes/No question; defaultYes chooses the focused button.
void ConfirmDlg(const std::string& text, std::function<void(int modalResult)> callback, bool defaultYes = true,
                const std::string& title = {});
// Asks for a line of text; the callback gets OK or Cancel and the text.
void InputQuery(const std::string& caption, const std::string& prompt, const std::string& value,
                std::function<void(int modalResult, const std::string& text)> callback);

}  // namespace web
