#pragma once
// The process's server module: reads its HTTP port from the program ini (writing it back, so
// a missing key is created), carries the title and the folders the web server serves, and runs
// the server until the process is told to end.
#include <memory>
#include <stdexcept>
#include <string>

namespace web {
class Server;
}

// A start-up setting the server cannot run with; main() shows the message and exits non-zero.
class EServerStartError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kDefaultHttpPort = 8095;
inline constexpr const char* kServerTitle = "Torvane web 5.0 KRZ";
inline constexpr const char* kApplicationTitle = "Torvane System- ادارة المطعم وتوصيل الطلبات";

// The port of program ini [Port] HTTP (default 8095), written back as it was read. A value that
// is not a port number throws EServerStartError and leaves the ini untouched.
int ReadServerPort();

class TUniServerModule {
public:
    // Reads the port (UniGUIServerModuleCreate); throws EServerStartError for a bad one.
    TUniServerModule();
    ~TUniServerModule();

    std::string Title;
    int Port = kDefaultHttpPort;
    std::string StartPath;               // the program folder, with a trailing "/"
    std::string FilesFolder = "files/";  // below StartPath
    std::string TempFolder = "temp/";    // below StartPath
};

// The process's server module (null before main() made it).
TUniServerModule* GetServerModule();
