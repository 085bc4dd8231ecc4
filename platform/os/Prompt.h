#pragma once
// The seam between the library's message boxes and whatever shows them to a person.
// The web layer installs a resolver that returns the prompt host of the session whose
// event is running on the calling thread; tests install a double.
#include <functional>
#include <string>

namespace os {

enum class BoxIcon { None, Error, Warning, Information, Question };
enum class BoxButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };

// Answers use the classic dialog result numbers.
enum BoxAnswer {
    kAnswerNone = 0,
    kAnswerOk = 1,
    kAnswerCancel = 2,
    kAnswerAbort = 3,
    kAnswerRetry = 4,
    kAnswerIgnore = 5,
    kAnswerYes = 6,
    kAnswerNo = 7
};

struct BoxRequest {
    std::string caption;
    std::string text;
    BoxIcon icon = BoxIcon::None;
    BoxButtons buttons = BoxButtons::Ok;
    int defaultButton = 1;     // 1-based position of the default button
    bool rightToLeft = false;  // Arabic layout
    unsigned flags = 0;        // the raw box flags the caller composed
    int language = 0;          // language of the box's own texts: 1 Arabic, 9 English, 0 not set
    int beep = 0;              // sound before the box: 16 error, 32 question, 0 none
};

class PromptHost {
public:
    virtual ~PromptHost() = default;
    // Shows a question and waits for the answer. A session that ends or times out while
    // waiting answers kAnswerNo.
    virtual int AskBlocking(const BoxRequest& box) = 0;
    // Shows an error or information box without waiting for it.
    virtual void Notify(const BoxRequest& box) = 0;
};

using PromptHostResolver = std::function<PromptHost*()>;

// Installed once at start (or by a test); nullptr resets it.
void SetPromptHostResolver(PromptHostResolver resolver);
// The host for the calling thread, or nullptr when there is none (no session: a question
// then answers with its default of "no").
PromptHost* CurrentPromptHost();

}  // namespace os
