/*
 * Carries out the session host's calls: connection changes go to the session's Tx11AdoConnection,
 * dialogs reach the user only while a web session's event runs, and log lines are appended to
 * files in the data folder.
 */
#include "core/DBConnection_Host.h"

#include "complib/T11_AdoDB.h"
#include "core/Session_Log.h"
#include "platform/web/Dialogs.h"

void TSessionConnectionHost::SetConnection(std::unique_ptr<db::Connection> Connection) {
    Conn.Adopt(std::move(Connection));
}

void TSessionConnectionHost::CloseConnection() { Conn.Close(); }

void TSessionConnectionHost::ShowMsg(const std::string& Text) {
    if (web::CurrentSession()) web::MessageDlg(Text, web::MessageKind::Error);
    else WriteLog(Text);
}

void TSessionConnectionHost::AskYesNo(const std::string& Text, std::function<void(int)> Answer) {
    // Without a running session nothing is asked, and Answer is never called.
    if (web::CurrentSession()) web::ConfirmDlg(Text, std::move(Answer));
}

void TSessionConnectionHost::ShowConnectionWizard() {
    if (Wizard) Wizard();
}

void TSessionConnectionHost::WriteLog(const std::string& Line) { AppendDataLog(Folder, kTraceLogName, Line); }

void TSessionConnectionHost::LogFailedConnect(const std::string& Line) {
    // Goes to the client log under kFailedConnect, not to the trace log.
    AppendClientLog(web::ClientLog::kFailedConnect, Folder, Line);
}
