#pragma once
// A network cut between the program and its PostgreSQL server: connections made with Params()
// pass through this proxy, which forwards every byte both ways until it is told to cut. Then
// the first statement the program sends whose text holds the given words reaches the server
// and runs there; the server's whole answer (up to its ready-for-query message) is held back,
// and both sides of that connection are closed. The program sees its connection die while the
// statement ran, after the server may have committed it.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "platform/db/Connection.h"

namespace testsupport {

class TPgCutProxy {
public:
    // Server: the parameters of a connection straight to the server (host and port are used).
    explicit TPgCutProxy(const db::ConnectionParams& Server);
    ~TPgCutProxy();
    TPgCutProxy(const TPgCutProxy&) = delete;
    TPgCutProxy& operator=(const TPgCutProxy&) = delete;

    // The same parameters, through the proxy (in plain text, so that the answers can be read).
    db::ConnectionParams Params() const;
    // Cuts the connection that next sends a statement holding Words (ignoring case), once its
    // answer has come from the server.
    void CutAfterAnswerTo(const std::string& Words);
    bool Cut() const { return cut_; }

private:
    void Serve();

    db::ConnectionParams server_;
    std::string serverHost_, serverPort_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::mutex mu_;
    std::string words_;
    std::atomic<bool> cut_{false};
    std::thread thread_;
};

}  // namespace testsupport
