/*
 * Keeps the process's single server module in a file-level pointer that the constructor sets and
 * the destructor clears; GetServerModule reads it.
 */
#include "core/ServerModule.h"

#include "complib/T11_Globals.h"
#include "complib/T11_Ini.h"
#include "platform/os/Text.h"

namespace {
TUniServerModule* g_serverModule = nullptr;
}

int ReadServerPort() {
    const std::string text = ReadIniValue("Port", "HTTP", kDefaultHttpPort);
    long long port = 0;
    if (!os::ParseInteger(text, port) || port < 1 || port > 65535)
        throw EServerStartError("The HTTP port \"" + text + "\" in section [Port] of " + AppIniFile +
                                " is not a port number (1 to 65535). Correct it and start again.");
    // The parsed number is written back, so a missing key appears with 8095, and a text such as
    // "08095" is stored as 8095.
    WriteIniValue("Port", "HTTP", static_cast<int>(port));
    return static_cast<int>(port);
}

TUniServerModule::TUniServerModule() : Title(kServerTitle), Port(ReadServerPort()), StartPath(AppPath) {
    g_serverModule = this;
}

TUniServerModule::~TUniServerModule() {
    // The pointer is cleared only when it still names this module, so another module's
    // registration survives this destruction.
    if (g_serverModule == this) g_serverModule = nullptr;
}

TUniServerModule* GetServerModule() { return g_serverModule; }
