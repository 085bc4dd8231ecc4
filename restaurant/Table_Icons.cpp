/*
 * Finds the table icon files of a set under the program folder, ignoring case, and turns them into
 * browser paths. It also computes where the picker draws each icon and its frame on a 52-pixel
 * grid.
 */
#include "restaurant/Table_Icons.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "core/MainModule.h"
#include "platform/os/Paths.h"
#include "platform/os/Text.h"

namespace {

constexpr int kStep = 52;   // icon 48 + gap 4
constexpr int kPerRow = 8;  // columns at X = 4, 56, ... 368

std::string RelativeFolder(const std::string& Set) { return "files/Graphics/" + Set + "/"; }

// The session's program folder (the process's outside a session), ending with "/".
std::string AppFolder() {
    const TUniMainModule* m = GetMainModule();
    // The module's AppFolder wins when set. The trailing slash lets the relative part be appended
    // and the prefix be stripped with the same text.
    std::string folder = m && !m->AppFolder.empty() ? m->AppFolder : os::ProgramFolder();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace

std::string TableIconUrl(const std::string& Set, int Number) {
    char name[32];
    std::snprintf(name, sizeof name, "Table_%02d.ico", Number);
    const std::string relative = RelativeFolder(Set) + name;
    const std::string folder = AppFolder();
    const std::optional<std::string> found = os::FindFileIgnoringCase(folder, relative);
    if (!found) throw std::runtime_error("Cannot open file \"" + folder + relative + "\"");
    // When the file found lies under the folder, the URL keeps its casing on disk; otherwise the
    // requested relative name is used.
    const bool under = found->compare(0, folder.size(), folder) == 0;
    return "/" + (under ? found->substr(folder.size()) : relative);
}

int TableIconCount(const std::string& Set) {
    // Passing ec makes a missing folder count as 0 icons instead of throwing.
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(AppFolder()) / RelativeFolder(Set);
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file() && os::EqualsIgnoreCase(entry.path().extension().string(), ".ico")) ++count;
    return count;
}

void IconCellPosition(int Number, int& X, int& Y) {
    const int i = Number - 1;
    // Icon 10: i = 9 gives column 1 and row 1, so X = Y = 4 + 52 = 56.
    X = 4 + (i % kPerRow) * kStep;
    Y = 4 + (i / kPerRow) * kStep;
}

void IconMarkerPosition(int Number, int& Left, int& Top) {
    const int i = Number >= 1 ? Number - 1 : 0;
    Left = (i % kPerRow) * kStep;
    Top = (i / kPerRow) * kStep;
}
