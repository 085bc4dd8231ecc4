#pragma once
// The first run of a new installation: when no data source is configured, the server makes
// the embedded database "Torvane.db" in the data folder (schema, seed rows and the first
// administrator) and configures it, so the first browser session starts at the login.
#include <string>

struct TFirstAdministrator {
    const char* GroupName;
    const char* UserName;
    const char* Password;
};
// The first administrator of a new installation (the README quotes these).
inline constexpr TFirstAdministrator kFirstAdministrator = {"Administrators", "admin", "admin"};

inline constexpr const char* kEmbeddedDefaultName = "Torvane";

enum class TEmbeddedDefaultResult { AlreadyConfigured, Created, Adopted, Failed };

// Called once at start, before the server accepts a request. Does nothing when the program
// ini names a data source or a direct server entry. Otherwise creates DataFolder +
// "Torvane.db" (or adopts the file when it exists already, never overwriting it), writes its
// Database.ini section and makes it the data source. Error receives the reason of a failure.
TEmbeddedDefaultResult ProvisionEmbeddedDefault(const std::string& DataFolder, std::string& Error);
