#pragma once
// TorvaneWeb as a child process for a load run: a private copy of the staged program folder,
// its data on the embedded engine (made by the server's first start) or on a PostgreSQL
// database made for the run and dropped after it, a free loopback port, its resident memory.
#include <sys/types.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace db {
class Connection;
}

namespace load {

class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Copies the program folder and configures the engine ("sqlite" or "postgres").
    bool Prepare(const std::filesystem::path& stagedApp, const std::string& engine, std::string& error);
    // A second server on the database of `owner` (a PostgreSQL one): a copy of the program
    // folder of its own, its own port, the owner's connection entries.
    bool PrepareSharing(const std::filesystem::path& stagedApp, const ServerProcess& owner, std::string& error);
    // Starts the server and waits until it answers (again after Kill, on the same data and port).
    bool Launch(std::string& error);
    // The power cut: SIGKILL, nothing cleaned up.
    void Kill();
    // A connection of our own to the server's database.
    std::unique_ptr<db::Connection> OpenDatabase() const;
    // Lays out the room: `tables` free tables named "1", "2", ..., `items` items, a 15 % VAT
    // and the receipt printed from the bill.
    bool SeedRoom(int tables, int items, std::string& error);
    // Paid bills 1..bills over the days before today, each with its lines and its cash
    // voucher, and the cash ledger's months, stored as the program stores them (in one
    // transaction, many rows per statement).
    bool SeedHistory(int bills, int tables, int items, std::string& error);
    // A group of staff of its own (no administrative flag, no screen right) with these users in
    // it, without passwords; the group's id is `group`, its users' the ones after it.
    bool SeedStaff(int group, const std::vector<std::string>& users, std::string& error);
    int Port() const { return port_; }
    const std::filesystem::path& Folder() const { return folder_; }
    // Before Prepare: the server engine's database is made by and used with this login instead
    // of the one in TORVANE_TEST_PG (a role of the test's own, with a connection limit).
    void UsePgLogin(const std::string& user) { pgLogin_ = user; }
    // Before Launch: the server starts with this limit of open files, soft and hard (0: the
    // generator's own).
    void SetOpenFilesLimit(unsigned long limit) { openFiles_ = limit; }
    // Before Launch: the server starts with this variable in its environment (a library
    // preloaded into it, for one).
    void SetEnvironment(const std::string& name, const std::string& value) { environment_[name] = value; }
    long ResidentKb() const;
    int Pid() const { return pid_; }
    bool Alive() const;
    // Ends the server (SIGTERM, then SIGKILL), drops the run's database, removes the copy.
    void Stop();

private:
    enum class LaunchResult { Serving, PortTaken, Failed };
    LaunchResult LaunchOnce(std::string& error);
    bool CopyProgram(const std::filesystem::path& stagedApp, std::string& error);
    void WriteConnection() const;

    std::filesystem::path folder_;
    std::string pgServer_, pgUser_, pgDatabase_, pgLogin_;
    unsigned long openFiles_ = 0;
    std::map<std::string, std::string> environment_;
    bool ownsDatabase_ = false;
    pid_t pid_ = -1;
    int port_ = 0;
    int reservation_ = -1;  // a socket bound to port_, kept from other programs' connections
};

}  // namespace load
