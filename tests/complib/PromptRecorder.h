#pragma once
// A prompt host for tests: records every box and answers questions with a set answer.
#include <vector>

#include "platform/os/Prompt.h"

class PromptRecorder : public os::PromptHost {
public:
    PromptRecorder() {
        os::SetPromptHostResolver([this] { return this; });
    }
    ~PromptRecorder() override { os::SetPromptHostResolver(nullptr); }

    int AskBlocking(const os::BoxRequest& box) override {
        asked.push_back(box);
        return answer;
    }
    void Notify(const os::BoxRequest& box) override { notified.push_back(box); }

    int answer = os::kAnswerNo;
    std::vector<os::BoxRequest> asked;
    std::vector<os::BoxRequest> notified;
};
