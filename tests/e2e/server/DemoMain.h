#pragma once
// The start of a test-only demo server: "--app DIR" (program folder), "--port N", "--arabic",
// "--question-seconds N" (how long a question waits for its answer); prints "listening <port>"
// once it serves, which the browser tests wait for.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "platform/web/Server.h"

// `arabicGiven` runs when "--arabic" is given; `start` prepares each new session; `configure`
// may change the server's options and then its sessions' hooks.
inline int RunDemoServer(int argc, char** argv, const std::string& title, const std::function<void()>& arabicGiven,
                         const std::function<void(web::Session&)>& start,
                         const std::function<void(web::ServerOptions&)>& options = {},
                         const std::function<void(web::SessionManager&)>& hooks = {}) {
    web::ServerOptions o;
    o.host = "127.0.0.1";
    o.port = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--app") && i + 1 < argc) o.appDir = argv[++i];
        else if (!std::strcmp(argv[i], "--port") && i + 1 < argc) o.port = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--arabic")) arabicGiven();
        else if (!std::strcmp(argv[i], "--question-seconds") && i + 1 < argc)
            o.sessions.questionTimeout = std::chrono::seconds(std::atoi(argv[++i]));
    }
    o.sessions.cacheRoot = o.appDir / "temp" / "cache";
    o.sessions.title = title;
    if (options) options(o);
    web::Server server(o);
    server.Sessions().SetStartHook(start);
    if (hooks) hooks(server.Sessions());
    int port = server.Bind();
    if (port < 0) {
        std::fprintf(stderr, "cannot bind\n");
        return 1;
    }
    std::printf("listening %d\n", port);
    std::fflush(stdout);
    return server.Run() ? 0 : 1;
}
