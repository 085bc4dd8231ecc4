/*
 * Sets up the embedded default database on first start. Unless the program ini already names a
 * data source or a host, it fills connection settings for an Access-type engine with the first
 * administrator. It creates the database file only when absent, saves its settings and records it
 * as the data source. StartupHost stands in for a session's connection host: it collects messages
 * and log lines into the caller's Error and ignores connection, dialog and wizard requests.
 */
#include "core/Embedded_Default.h"

#include <filesystem>

#include "complib/T11_Ini.h"
#include "complib/T11_Text.h"
#include "core/DBConnectionModule.h"

namespace {

// The provisioning runs before any session: its messages become the start-up error text.
class StartupHost : public TConnectionHost {
public:
    StartupHost(std::string folder, std::string& error) : folder_(std::move(folder)), error_(error) {}
    std::string DataFolder() override { return folder_; }
    void SetConnection(std::unique_ptr<db::Connection>) override {}
    void CloseConnection() override {}
    // The first message goes in without a leading newline; later ones are joined with "\n".
    void ShowMsg(const std::string& text) override { error_ += (error_.empty() ? "" : "\n") + text; }
    void AskYesNo(const std::string&, std::function<void(int)>) override {}
    void ShowConnectionWizard() override {}
    void WriteLog(const std::string& line) override { ShowMsg(line); }

private:
    std::string folder_;
    std::string& error_;
};

}  // namespace

TEmbeddedDefaultResult ProvisionEmbeddedDefault(const std::string& DataFolder, std::string& Error) {
    Error.clear();
    // The "***" default tells a missing Host key from a present one: any Host value other than
    // "***", even an empty one, counts as configured.
    if (!IsBlank(ReadIniValue("Connection", "DataSource", "")) || ReadIniValue("Connection", "Host", "***") != "***")
        return TEmbeddedDefaultResult::AlreadyConfigured;

    StartupHost host(DataFolder, Error);
    TKRZAdoConnection controller(host);
    TMMConnectionSettings s(DataFolder);
    s.DatabaseName = kEmbeddedDefaultName;
    s.Description = kEmbeddedDefaultName;
    s.EngineType = etAccess;
    s.DataPath = DataFolder;
    s.AdminGroupName = kFirstAdministrator.GroupName;
    s.AdminUserName = kFirstAdministrator.UserName;
    s.AdminUserPass = kFirstAdministrator.Password;

    auto result = TEmbeddedDefaultResult::Adopted;
    std::error_code ec;
    // The error_code overloads keep filesystem errors from throwing; an existence check that fails
    // counts as no file, so creation is attempted.
    if (!std::filesystem::exists(s.EmbeddedFile(), ec)) {
        std::filesystem::create_directories(DataFolder, ec);
        // Error then holds only what the controller passed to the host's ShowMsg or WriteLog,
        // possibly nothing.
        if (!controller.CreateNewAccessDatabase(s)) return TEmbeddedDefaultResult::Failed;
        result = TEmbeddedDefaultResult::Created;
    }
    if (!s.SaveDBSettings()) {
        Error = "Cannot write " + s.DatabaseIniFile();
        return TEmbeddedDefaultResult::Failed;
    }
    // By this point the Database.ini section has been written; a throwing ini write is turned into
    // Failed, and that section stays.
    try {
        WriteIniValue("Connection", "DataSource", s.DatabaseName);
    } catch (const std::exception& e) {
        Error = e.what();
        return TEmbeddedDefaultResult::Failed;
    }
    return result;
}
