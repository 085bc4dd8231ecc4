/*
 * Loads and stores the settings of one database connection. ReadDBSettings first looks for a
 * direct server entry in the program ini. Without one, it reads the section of Database.ini in the
 * data folder that is named after the connection. SaveDBSettings writes the object back into that
 * section. Server names and credentials pass through the letter coding on both sides. Only the
 * keys of the declared engine are read or written: the server keys for etSQLServer and DataPath
 * for every other engine.
 */
#include "core/Top_General_Conn.h"

#include "complib/T11_Ini.h"
#include "complib/T11_LetterCode.h"
#include "platform/os/IniFile.h"
#include "platform/os/Paths.h"

namespace {

// Defaults of the direct server entry, stored letter-coded like the values typed there.
const std::string kDirectUserDefault = EncodeLetterText("postgres");
// Both defaults go through DecodeLetterText in ReadDBSettings like any stored value, so they are
// kept encoded here.
const std::string kDirectPasswordDefault = EncodeLetterText("");

}  // namespace

// DataFolder is not touched, so DatabaseIniFile and EmbeddedFile still point at the same folder
// after a reset.
void TMMConnectionSettings::InitConn() {
    DatabaseName.clear();
    Description.clear();
    EngineType = etNone;
    DataPath.clear();
    ConnectionType = dbctNone;
    Persist_Security_Info = false;
    ServerName.clear();
    SQLUsr.clear();
    SQlpasswrd.clear();
}

std::string TMMConnectionSettings::EmbeddedFile() const {
    // An empty DataPath falls back to the session's data folder. For example, an empty DataPath
    // with DatabaseName "shop" joins DataFolder and "shop.db".
    return os::JoinPath(DataPath.empty() ? DataFolder : DataPath, DatabaseName + ".db");
}

bool TMMConnectionSettings::ReadDBSettings(const std::string& DbName) {
    try {
        // The sentinel default "***" tells an absent Host key apart from any real value, an empty
        // one included.
        std::string host = ReadIniValue("Connection", "Host", "***");
        if (host != "***") {
            EngineType = etSQLServer;
            // On this path DbName is ignored and the entry always describes a server connection
            // with a login and password.
            ConnectionType = dbctServer;
            Persist_Security_Info = false;
            ServerName = host;
            DatabaseName = ReadIniValue("Connection", "Data source", "");
            SQLUsr = DecodeLetterText(ReadIniValue("Connection", "User name", kDirectUserDefault));
            SQlpasswrd = DecodeLetterText(ReadIniValue("Connection", "Password", kDirectPasswordDefault));
            return true;
        }
        const std::string file = DatabaseIniFile();
        // An empty name, or a name without a section, leaves the object unchanged and answers
        // false.
        if (DbName.empty() || !os::IniSectionExists(file, DbName)) return false;
        DatabaseName = DbName;
        Description = os::IniReadString(file, DbName, "Description", "");
        // A section without an Engine key counts as the embedded engine (etAccess).
        EngineType = static_cast<TMMDBEnginType>(os::IniReadInteger(file, DbName, "Engine", etAccess));
        if (EngineType == etSQLServer) {
            ConnectionType =
                static_cast<TMMDBConnectionType>(os::IniReadInteger(file, DbName, "ConnectionType", dbctClient));
            Persist_Security_Info = os::IniReadBool(file, DbName, "Persist_Security_Info", false);
            ServerName = DecodeLetterText(os::IniReadString(file, DbName, "ServerName", ""));
            SQLUsr = DecodeLetterText(os::IniReadString(file, DbName, "SQLUsr", ""));
            SQlpasswrd = DecodeLetterText(os::IniReadString(file, DbName, "password", ""));
        } else {
            // The embedded engine's DataPath is stored as plain text, unlike the letter-coded
            // server fields.
            DataPath = os::IniReadString(file, DbName, "DataPath", "");
        }
    } catch (const std::exception&) {
        // The fields read so far stay filled.
    }
    return false;
}

bool TMMConnectionSettings::SaveDBSettings() {
    try {
        const std::string file = DatabaseIniFile();
        const os::IniWriteOptions secret{.ownerOnly = true};
        // The connection is listed under [Data Sources] with the value "0" before its own section
        // of the same name is written.
        os::IniWriteString(file, "Data Sources", DatabaseName, "0", secret);
        os::IniWriteString(file, DatabaseName, "Description", Description, secret);
        os::IniWriteInteger(file, DatabaseName, "Engine", EngineType, secret);
        if (EngineType == etSQLServer) {
            os::IniWriteInteger(file, DatabaseName, "ConnectionType", ConnectionType, secret);
            os::IniWriteInteger(file, DatabaseName, "Persist_Security_Info", Persist_Security_Info ? 1 : 0, secret);
            // The server fields are letter-coded to match the DecodeLetterText calls in
            // ReadDBSettings.
            os::IniWriteString(file, DatabaseName, "ServerName", EncodeLetterText(ServerName), secret);
            os::IniWriteString(file, DatabaseName, "SQLUsr", EncodeLetterText(SQLUsr), secret);
            os::IniWriteString(file, DatabaseName, "password", EncodeLetterText(SQlpasswrd), secret);
        } else {
            os::IniWriteString(file, DatabaseName, "DataPath", DataPath, secret);
        }
        return true;
    } catch (const std::exception&) {
        // Any exception raised while writing turns into false.
        return false;
    }
}
