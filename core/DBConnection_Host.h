#pragma once
// The connection controller's link to a browser session: the session's connection and data
// folder, its trace log, and the web dialogs of the session whose event is running. The
// session module keeps one beside its controller (DBConnector) for the session's life.
#include <functional>
#include <string>

#include "core/DBConnectionModule.h"

class Tx11AdoConnection;

class TSessionConnectionHost : public TConnectionHost {
public:
    // Wizard opens the session's connection wizard (unset: nothing happens).
    TSessionConnectionHost(Tx11AdoConnection& Conn, std::string DataFolder, std::function<void()> Wizard = nullptr)
        : Conn(Conn), Folder(std::move(DataFolder)), Wizard(std::move(Wizard)) {}

    std::string DataFolder() override { return Folder; }
    void SetConnection(std::unique_ptr<db::Connection> Connection) override;
    void CloseConnection() override;
    // An error box in the running session; without one the text goes to the trace log.
    void ShowMsg(const std::string& Text) override;
    void AskYesNo(const std::string& Text, std::function<void(int)> Answer) override;
    void ShowConnectionWizard() override;
    void WriteLog(const std::string& Line) override;
    // Tallied per client address while a session's event runs.
    void LogFailedConnect(const std::string& Line) override;

private:
    Tx11AdoConnection& Conn;
    std::string Folder;
    std::function<void()> Wizard;
};
