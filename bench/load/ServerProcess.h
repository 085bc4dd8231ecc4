#pragma once
// TorvaneWeb as a child process for a load run: a private copy of the staged program folder,
// its data on the embedded engine (made by the server's first start) or on a PostgreSQL
// database made for the run and dropped after it, a free loopback port, its resident memory.
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace load {

class ServerProcess {
public:
    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Copies the program folder and configures the engine ("sqlite" or "postgres").
    bool Prepare(const std::filesystem::path& stagedApp, const std::string& engine, std::string& error);
    // Starts the server and waits until it answers.
    bool Launch(std::string& error);
    // Adds `count` tables named "1", "2", ... to the floor plan.
    bool SeedTables(int count, std::string& error);
    int Port() const { return port_; }
    long ResidentKb() const;
    bool Alive() const;
    // Ends the server (SIGTERM, then SIGKILL), drops the run's database, removes the copy.
    void Stop();

private:
    std::filesystem::path folder_;
    std::string pgServer_, pgUser_, pgDatabase_;
    pid_t pid_ = -1;
    int port_ = 0;
};

}  // namespace load
