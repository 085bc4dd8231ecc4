#pragma once
// A network cut between the program and its PostgreSQL server: connections made with Params()
// pass through this proxy, which forwards every byte both ways until it is told to cut. Then
// the first statement the program sends whose text holds the given words reaches the server
// and runs there; the server's whole answer (up to its ready-for-query message) is held back,
// and both sides of that connection are closed. The program sees its connection die while the
// statement ran, after the server may have committed it.
//
// It can also play a relay whose far side went silent: the traffic of a connection is
// swallowed both ways from a given statement on, and the flow stays open until the test ends
// it. Nothing on the way says the flow is gone: the proxy's own side acknowledges what the
// program sends.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
    // Swallows, from now on, the traffic of every connection that sends a statement holding
    // Words (ignoring case): that statement and all that follows it either way go nowhere, and
    // the flow stays open. "" swallows no further connection.
    void SwallowFrom(const std::string& Words);
    // The connections being swallowed now, and all that were since the proxy began.
    int Swallowing() const { return swallowing_; }
    int Swallowed() const { return swallowed_; }
    // Closes the connections being swallowed: the program sees them end.
    void EndSwallowed();

private:
    void Serve();

    db::ConnectionParams server_;
    std::string serverHost_, serverPort_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::mutex mu_;
    std::string words_;
    std::string swallowWords_;
    std::atomic<bool> cut_{false};
    std::atomic<int> swallowing_{0};
    std::atomic<int> swallowed_{0};
    std::thread thread_;
};

// A session fixture (one with a virtual OpenSession) whose session connection passes through a
// cut proxy.
template <class Fixture>
class CutSession : public Fixture {
protected:
    std::unique_ptr<db::Connection> OpenSession() override {
        proxy = std::make_unique<TPgCutProxy>(this->pgParams());
        return db::Connection::openPostgres(proxy->Params());
    }
    std::unique_ptr<TPgCutProxy> proxy;
};

// The one box a user sees for a write cut after the server may have stored it, in the words of
// the window it was made in.
inline const std::vector<std::string> kMaybeStoredBill{
    "The connection to the database was lost while the bill was being saved; it may have been saved. Close the bill "
    "and open it again to see it as stored."};
inline const std::vector<std::string> kMaybeStoredBillsList{
    "The connection to the database was lost while the bill was being deleted; it may have been deleted. Close the "
    "bills list and open it again to see the bills as stored."};
inline const std::vector<std::string> kMaybeStoredItem{
    "The connection to the database was lost while the item was being stored; it may have been stored. Close the "
    "items list and open it again to see the items as stored."};
inline const std::vector<std::string> kMaybeStoredListEntry{
    "The connection to the database was lost while the entry was being stored; it may have been stored. Close the "
    "lists and open them again to see the entries as stored."};

}  // namespace testsupport
