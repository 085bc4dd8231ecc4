#pragma once
#include <filesystem>
#include <string>

namespace testsupport {

// A fresh folder under the system temp folder, removed with everything in it when the
// object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The source tree (tests read fixtures from it, never write into it) and the staged
// program folder.
std::filesystem::path SourceDir();
std::filesystem::path StagedAppDir();

// Copies the program's files of the source tree (resources/files: report templates, table
// pictures) into Folder and returns Folder with a trailing "/": a data folder that prints
// and may be written (logs, edited templates) in a test's own temporary folder.
std::string CopyProgramFiles(const std::filesystem::path& Folder);

}  // namespace testsupport
