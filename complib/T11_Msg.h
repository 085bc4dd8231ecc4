#pragma once
// The library's first family of message boxes (a small message form with Ok, or Yes and
// No) and its trace log. The boxes are described as os::BoxRequest and shown by the
// prompt host of the calling session (os::CurrentPromptHost()): error boxes are queued
// without waiting, questions wait for the answer. Without a host an error goes to
// standard error and a question answers No.
#include <functional>
#include <string>

#include "platform/os/Prompt.h"

// Does nothing for the text "Operation aborted" (any case); otherwise shows the error box
// (caption "Error", or "خطأ" in an Arabic session) and then calls Focus, when
// given, to move the input focus; errors while focusing are ignored.
void ShowError(const std::string& message, const std::function<void()>& focus = nullptr);
// ShowError, then the silent abort (throws os::EAbort).
[[noreturn]] void ShowErrorAndAbort(const std::string& message, const std::function<void()>& focus = nullptr);
// The question box: Message + " " + "Are you sure?" (BiText), Yes and No; true for Yes.
bool Sure(const std::string& message, bool defaultYes);
// The same question box without the added question.
bool SelectYes(const std::string& message, bool defaultYes);
// ArabicText in an Arabic session, else EnglishText (also outside a session). The library's
// texts and boxes take the language and direction of the session whose event runs.
std::string BiText(const std::string& arabicText, const std::string& englishText);
// Appends Text as one line to AppLogFile; I/O errors reach the caller.
void TraceLog(const std::string& text);

// Shared by both box families: hands an error box to the prompt host (or standard error)
// and asks a question (No without a host).
void NotifyBox(const os::BoxRequest& box);
int AskBox(const os::BoxRequest& box);
