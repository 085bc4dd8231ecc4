/*
 * Builds the message and question boxes and hands them to the session's prompt host through
 * NotifyBox and AskBox. BiText picks the caption language and the text direction from the current
 * session. ShowErrorAndAbort and Sure are built on top of ShowError and SelectYes.
 */
#include "complib/T11_Msg.h"

#include <cstdio>

#include "complib/T11_Globals.h"
#include "platform/os/Abort.h"
#include "platform/os/LogFile.h"
#include "platform/os/Text.h"
#include "platform/web/Session.h"

void NotifyBox(const os::BoxRequest& box) {
    if (os::PromptHost* host = os::CurrentPromptHost()) {
        host->Notify(box);
        return;
    }
    // With no host, the error goes to standard error as "caption: text", with the caption trimmed.
    std::fprintf(stderr, "%s: %s\n", os::Trim(box.caption).c_str(), box.text.c_str());
}

int AskBox(const os::BoxRequest& box) {
    os::PromptHost* host = os::CurrentPromptHost();
    return host ? host->AskBlocking(box) : os::kAnswerNo;
}

std::string BiText(const std::string& arabicText, const std::string& englishText) {
    return web::SessionRightToLeft() ? arabicText : englishText;
}

void ShowError(const std::string& message, const std::function<void()>& focus) {
    // A text equal to "Operation aborted" in any case shows nothing and also skips the focus call.
    if (os::EqualsIgnoreCase(message, "Operation aborted")) return;
    os::BoxRequest box;
    box.caption = BiText("خطأ", "Error");
    box.text = message;
    box.icon = os::BoxIcon::Error;
    box.buttons = os::BoxButtons::Ok;
    box.rightToLeft = web::SessionRightToLeft();
    NotifyBox(box);
    if (focus) {
        // A failing focus call must not replace the error that was already shown.
        try {
            focus();
        } catch (...) {
        }
    }
}

void ShowErrorAndAbort(const std::string& message, const std::function<void()>& focus) {
    ShowError(message, focus);
    throw os::EAbort();
}

bool SelectYes(const std::string& message, bool defaultYes) {
    os::BoxRequest box;
    box.caption = BiText("تنبيه", "Alert");
    box.text = message;
    box.icon = os::BoxIcon::Question;
    box.buttons = os::BoxButtons::YesNo;
    // 1 marks the first button (Yes) and 2 the second (No).
    box.defaultButton = defaultYes ? 1 : 2;
    box.rightToLeft = web::SessionRightToLeft();
    return AskBox(box) == os::kAnswerYes;
}

bool Sure(const std::string& message, bool defaultYes) {
    return SelectYes(message + " " + BiText("هل أنت متأكد؟", "Are you sure?"), defaultYes);
}

void TraceLog(const std::string& text) { os::AppendLogLine(AppLogFile, text); }
