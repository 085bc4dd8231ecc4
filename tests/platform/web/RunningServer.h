#pragma once
// A web server on a free loopback port, running on a thread of its own until the test ends.
#include <functional>
#include <memory>
#include <thread>

#include "platform/web/Server.h"

namespace webtest {

struct RunningServer {
    std::unique_ptr<web::Server> server;
    std::thread thread;
    int port = 0;

    // Binds a loopback port and runs; `configure` sees the server before it runs (start hooks).
    // Returns the port, or a value below 1 when nothing could be bound.
    int Start(web::ServerOptions o, const std::function<void(web::Server&)>& configure = {}) {
        o.host = "127.0.0.1";
        o.port = 0;
        server = std::make_unique<web::Server>(o);
        if (configure) configure(*server);
        port = server->Bind();
        if (port > 0) thread = std::thread([this] { server->Run(); });
        return port;
    }
    void Stop() {
        if (!thread.joinable()) return;
        server->Stop();
        thread.join();
    }
    ~RunningServer() { Stop(); }
};

}  // namespace webtest
