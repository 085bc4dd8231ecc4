#pragma once
// The HTTP server of the application: the client page and assets, the allow-listed static
// files, each session's cache folder, and the event endpoints of PROTOCOL.md.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/HttpServer.h"
#include "platform/web/SessionManager.h"
#include "platform/web/StaticFiles.h"

namespace web {

struct ServerOptions {
    std::string host = "0.0.0.0";
    int port = 8095;               // 0: any free port (tests)
    std::filesystem::path appDir;  // the program folder (client/, imgs/, files/)
    SessionOptions sessions;
    size_t threads = 256;                     // most threads running events at once (a waiting question
                                              // holds one, and questions at most half of them); open
                                              // connections and polls hold none
    std::vector<StaticRoute> statics;         // empty: StaticFiles::Defaults(appDir)
    http::ServerLimits limits;                // time-outs, caps and budgets of the HTTP layer
    http::TrustedProxies trustedProxies;      // whose X-Forwarded-For names the client (none)
    size_t eventMaxBody = 8 * 1024 * 1024;    // an event or an answer (the values of a form)
    size_t uploadMaxBody = 32 * 1024 * 1024;  // a file for an upload control
};

class Server {
public:
    explicit Server(ServerOptions options);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    SessionManager& Sessions();
    // Binds the port; returns it, or -1 when it is taken.
    int Bind();
    int Port() const;
    // Serves until Stop; binds first when Bind was not called. False when binding failed.
    bool Run();
    // Ends the server: replies in progress are sent, then every session ends.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace web
