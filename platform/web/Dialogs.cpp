/*
 * Opens the session's message, confirm and prompt dialogs by handing a dialog description to the
 * session; the answer later reaches the given callback.
 */
#include "platform/web/Dialogs.h"

#include <stdexcept>

namespace web {
namespace {
Session& Current() {
    Session* s = CurrentSession();
    // Outside an event there is no session on the thread to show the dialog in, so the call fails
    // loudly instead of doing nothing.
    if (!s) throw std::logic_error("a dialog needs the session of a running event");
    return *s;
}
}  // namespace

void MessageDlg(const std::string& text, MessageKind kind, const std::string& title) {
    Current().ShowMessage(text, kind, title);
}

void ConfirmDlg(const std::string& text, std::function<void(int)> callback, bool defaultYes, const std::string& title) {
    Session& s = Current();
    // Without a title, the default caption follows the session's language.
    std::string t = title.empty() ? (s.RightToLeft() ? "تأكيد" : "Confirm") : title;
    s.ShowDialog({{"kind", "confirm"},
                  {"title", t},
                  {"text", text},
                  {"buttons", {mrYes, mrNo}},
                  {"default", defaultYes ? mrYes : mrNo}},
                 [cb = std::move(callback)](int r, const std::string&) {
                     // The wrapper drops the dialog's text argument and tolerates an empty
                     // callback.
                     if (cb) cb(r);
                 });
}

void InputQuery(const std::string& caption, const std::string& prompt, const std::string& value,
                std::function<void(int, const std::string&)> callback) {
    // The prompt's callback is passed straight through and receives both the result and the
    // entered text.
    Current().ShowDialog({{"kind", "prompt"},
                          {"title", caption},
                          {"text", prompt},
                          {"value", value},
                          {"buttons", {mrOk, mrCancel}},
                          {"default", mrOk}},
                         std::move(callback));
}

}  // namespace web
