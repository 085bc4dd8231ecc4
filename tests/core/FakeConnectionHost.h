#pragma once
// A stand-in for the session a connection controller serves: it keeps the connection it is
// given and records messages, questions, wizard starts and trace-log lines.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/DBConnectionModule.h"

namespace schematest {

class FakeHost : public TConnectionHost {
public:
    explicit FakeHost(std::string folder) : folder_(std::move(folder)) {}
    std::string DataFolder() override { return folder_; }
    void SetConnection(std::unique_ptr<db::Connection> c) override { conn = std::move(c); }
    void CloseConnection() override { conn.reset(); }
    void ShowMsg(const std::string& text) override { messages.push_back(text); }
    void AskYesNo(const std::string& text, std::function<void(int)> answer) override {
        questions.push_back(text);
        pendingAnswer = std::move(answer);
    }
    void ShowConnectionWizard() override { ++wizards; }
    void WriteLog(const std::string& line) override { log.push_back(line); }

    std::unique_ptr<db::Connection> conn;
    std::vector<std::string> messages, questions, log;
    std::function<void(int)> pendingAnswer;
    int wizards = 0;

private:
    std::string folder_;
};

}  // namespace schematest
