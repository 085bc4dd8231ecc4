/*
 * Gives tests a temporary folder that is removed with its contents on destruction, the source and
 * staged program folders (from environment variables, else built-in defaults), and a copy of the
 * program's report and picture files.
 */
#include "tests/support/TempDir.h"

#include <unistd.h>

#include <cstdlib>
#include <random>
#include <stdexcept>

namespace testsupport {

TempDir::TempDir() {
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto candidate = std::filesystem::temp_directory_path() /
                         ("torvane-test-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
        // create_directory returns false if the name already exists, so a clash retries with
        // another random number.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a temporary folder");
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing; removal failures are ignored.
    std::filesystem::remove_all(path_, ec);
}

static std::filesystem::path FromEnv(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    // An unset or empty variable yields the fallback.
    return v && *v ? std::filesystem::path(v) : std::filesystem::path(fallback);
}

std::filesystem::path SourceDir() { return FromEnv("TORVANE_SOURCE_DIR", TORVANE_SOURCE_DIR_DEFAULT); }
std::filesystem::path StagedAppDir() { return FromEnv("TORVANE_APP_DIR", TORVANE_APP_DIR_DEFAULT); }

std::string CopyProgramFiles(const std::filesystem::path& Folder) {
    namespace fs = std::filesystem;
    fs::create_directories(Folder);
    for (const char* sub : {"Reports", "Graphics"})
        fs::copy(SourceDir() / "resources/files" / sub, Folder / sub,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return Folder.string() + "/";
}

}  // namespace testsupport
