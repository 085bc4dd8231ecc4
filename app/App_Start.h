#pragma once
// The start-up of the TorvaneWeb process, in order: the library's paths, the registries, the
// server module (port from the program ini), then the web server, whose sessions each get a
// session module and the main form, until the process is told to end.
#include <functional>
#include <string>

class TUniMainModule;

struct AppStartOptions {
    // Shows the main form of a new session after its session module was made.
    std::function<void(TUniMainModule&)> showMainForm;
    // The program folder (empty: the executable's folder).
    std::string programFolder;
};

// Registers the screens, procedures and report object kinds; once per process.
void RegisterApplication();

// Runs the server; the process's exit code: 0 after a normal end, 1 when it cannot start.
int RunTorvaneServer(const AppStartOptions& Options);
