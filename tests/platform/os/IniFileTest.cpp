/*
 * Exercises the ini reader and writer on real files in a temporary folder: case-insensitive
 * lookup, typed reads with fallbacks, and writes that keep the rest of the text. A write that
 * changes the file replaces it by a new one, so several tests compare inodes to tell whether a
 * write happened at all. Others cover refused names, permissions, concurrent writers, files
 * changed behind the reader's back and the clean-up of temporary files left by writers that died.
 */
#include "platform/os/IniFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/os/Files.h"
#include "tests/support/Processes.h"
#include "tests/support/TempDir.h"

using testsupport::TempDir;

namespace {
// The bool result of ReadWholeFile is ignored, so the comparison that follows is what reports a
// file that could not be read.
std::string Slurp(const std::string& path) {
    std::string s;
    os::ReadWholeFile(path, s);
    return s;
}
// Binary mode puts \r\n and a leading byte-order mark into the file byte for byte.
void Spit(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
}  // namespace

TEST(IniFile, ReadsIgnoringCaseAndTrimsValues) {
    TempDir dir;
    auto file = (dir / "a.ini").string();
    // Two sections differ only in case, one key is indented with spaces round its value, and the
    // last line ends in \r\n; each read below depends on one of these.
    Spit(file, "; comment\n[Port]\n  HTTP =  8095  \n[port]\nHTTP=1\n[Lang]\nRTL_10.0.0.5_0_0_0=1\r\n");
    EXPECT_EQ(os::IniReadString(file, "PORT", "http", "x"), "8095");  // first section of a name wins
    EXPECT_EQ(os::IniReadInteger(file, "port", "HTTP", 0), 8095);
    // The \r before the line end is dropped, so the value reads as 1 and so as true.
    EXPECT_TRUE(os::IniReadBool(file, "lang", "rtl_10.0.0.5_0_0_0", false));
    EXPECT_EQ(os::IniReadString(file, "Port", "missing", "def"), "def");
    EXPECT_EQ(os::IniReadString(file, "Nothing", "HTTP", "def"), "def");
    EXPECT_EQ(os::IniReadString((dir / "none.ini").string(), "Port", "HTTP", "def"), "def");
    // Section names come back as written and in file order, both spellings of Port included.
    EXPECT_EQ(os::IniReadSections(file), (std::vector<std::string>{"Port", "port", "Lang"}));
}

TEST(IniFile, TypedReadsFallBackOnBadNumbers) {
    TempDir dir;
    auto file = (dir / "a.ini").string();
    Spit(file, "[S]\nhex=0x1F\ndollar=$10\nneg=-7\nbad=12abc\nempty=\nzero=0\n");
    EXPECT_EQ(os::IniReadInteger(file, "S", "hex", 0), 31);
    // A leading $ reads as hexadecimal, so $10 gives 16, not 10.
    EXPECT_EQ(os::IniReadInteger(file, "S", "dollar", 0), 16);
    EXPECT_EQ(os::IniReadInteger(file, "S", "neg", 0), -7);
    // 12abc is rejected as a whole, not read as its leading 12, so the default comes back.
    EXPECT_EQ(os::IniReadInteger(file, "S", "bad", 5), 5);
    EXPECT_EQ(os::IniReadInteger(file, "S", "empty", 5), 5);
    EXPECT_FALSE(os::IniReadBool(file, "S", "zero", true));
    EXPECT_TRUE(os::IniReadBool(file, "S", "bad", true));
}

TEST(IniFile, WriteKeepsEverythingElse) {
    TempDir dir;
    auto file = (dir / "a.ini").string();
    Spit(file, "; top comment\n[Port]\nHTTP=8095\n; keep me\n\n[Other]\nA=1\nweird line\n");
    os::IniWriteString(file, "port", "http", "9000");              // existing key, other case
    os::IniWriteString(file, "Port", "New", "x y");                // new key at the end of its section
    os::IniWriteString(file, "Connection", "DataSource", "Main");  // new section at the end
    // The existing key keeps its spelling HTTP with the new value; the new key lands after the
    // section's last non-blank line, before the blank line; the new section follows a blank line
    // at the end.
    EXPECT_EQ(Slurp(file),
              "; top comment\n[Port]\nHTTP=9000\n; keep me\nNew=x y\n\n[Other]\nA=1\nweird line\n"
              "\n[Connection]\nDataSource=Main\n");
    EXPECT_EQ(os::IniReadString(file, "Other", "A", ""), "1");
}

TEST(IniFile, WritingTheStoredValueAgainLeavesTheFileAlone) {
    TempDir dir;
    auto file = (dir / "a.ini").string();
    Spit(file, "[Port]\nHTTP=8095\n");
    struct stat before {
    }, after{};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    // Both the text write and the integer write, in another case, match the stored value, so
    // neither touches the file.
    os::IniWriteString(file, "Port", "HTTP", "8095");
    os::IniWriteInteger(file, "port", "http", 8095);
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // a write replaces the file by a new one
    os::IniWriteString(file, "Port", "HTTP", "8096");
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_EQ(Slurp(file), "[Port]\nHTTP=8096\n");
}

// A record kept newest-last: pressing again what is already newest costs no write; an older key
// written again moves to the end.
TEST(IniFile, KeepingNewestRewritesOnlyWhatChanges) {
    TempDir dir;
    auto file = (dir / "a.ini").string();
    Spit(file, "[Lang]\nRTL_a=1\nRTL_b=0\n");
    struct stat before {
    }, after{};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    // RTL_b is already last with the same value, so nothing is written.
    os::IniWriteKeepingNewest(file, "Lang", "RTL_b", "0", "RTL_", 2);
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // a write replaces the file by a new one
    os::IniWriteKeepingNewest(file, "Lang", "RTL_a", "1", "RTL_", 2);
    // RTL_a keeps its value yet moves behind RTL_b; with two keys and a limit of 2 neither is
    // dropped.
    EXPECT_EQ(Slurp(file), "[Lang]\nRTL_b=0\nRTL_a=1\n");
}

TEST(IniFile, CreatesFileAndKeepsLineEndsAndBom) {
    TempDir dir;
    auto file = (dir / "new.ini").string();
    os::IniWriteInteger(file, "Port", "HTTP", 8095);
    // A missing file is created, with \n line ends.
    EXPECT_EQ(Slurp(file), "[Port]\nHTTP=8095\n");

    auto dos = (dir / "dos.ini").string();
    Spit(dos, "\xEF\xBB\xBF[A]\r\nk=v\r\n");
    os::IniWriteBool(dos, "A", "flag", true);
    // The added key takes the file's \r\n ends, the byte-order mark stays first, and the bool is
    // written as 1.
    EXPECT_EQ(Slurp(dos), "\xEF\xBB\xBF[A]\r\nk=v\r\nflag=1\r\n");
    EXPECT_EQ(os::IniReadString(dos, "A", "k", ""), "v");
}

TEST(IniFile, KeepsUtf8Values) {
    TempDir dir;
    auto file = (dir / "a.ini").string();
    os::IniWriteString(file, "Firm", "Name", "مطعم الواحة");
    // The value comes back byte for byte although section and key are looked up in another case.
    EXPECT_EQ(os::IniReadString(file, "firm", "name", ""), "مطعم الواحة");
}

TEST(IniFile, RefusesNamesAndValuesThatWouldBreakTheFile) {
    TempDir dir;
    auto file = (dir / "a.ini").string();
    os::IniWriteString(file, "S", "k", "v");
    const std::string before = Slurp(file);
    EXPECT_THROW(os::IniWriteString(file, "S", "k", "v\n[Evil]\nx=1"), std::invalid_argument);
    EXPECT_THROW(os::IniWriteString(file, "S", "a=b", "v"), std::invalid_argument);
    EXPECT_THROW(os::IniWriteString(file, "S]x", "k", "v"), std::invalid_argument);
    EXPECT_THROW(os::IniWriteString(file, "", "k", "v"), std::invalid_argument);
    // Each refused call throws before anything is written, so the file is unchanged.
    EXPECT_EQ(Slurp(file), before);
}

TEST(IniFile, WriteFailureRaisesAndLeavesNoTemporaryFile) {
    TempDir dir;
    EXPECT_THROW(os::IniWriteString((dir / "missing" / "a.ini").string(), "S", "k", "v"), std::system_error);
    if (::geteuid() != 0) {  // root may write anywhere
        auto ro = dir / "ro";
        std::filesystem::create_directory(ro);
        Spit((ro / "a.ini").string(), "[S]\nk=old\n");
        ::chmod(ro.c_str(), 0555);
        // In a folder without write permission the replacement cannot be made, so the call throws.
        EXPECT_THROW(os::IniWriteString((ro / "a.ini").string(), "S", "k", "new"), std::system_error);
        ::chmod(ro.c_str(), 0755);
        // Read after the permission is given back, the file still holds the old text.
        EXPECT_EQ(Slurp((ro / "a.ini").string()), "[S]\nk=old\n");
    }
    // Neither failure may leave a temporary file anywhere under the folder.
    for (auto& entry : std::filesystem::recursive_directory_iterator(dir.path()))
        EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
}

TEST(IniFile, OwnerOnlyFilesGetMode0600) {
    TempDir dir;
    auto file = (dir / "Database.ini").string();
    os::IniWriteString(file, "Main", "password", "ABCD", {.ownerOnly = true});
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    os::IniWriteString(file, "Main", "user", "sa");  // a later plain write keeps the mode
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // The owner-only mode survives although the plain write makes a new file.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(IniFile, DeletesKeysAndSections) {
    TempDir dir;
    auto file = (dir / "a.ini").string();
    Spit(file, "[A]\nx=1\ny=2\n[B]\nz=3\n[C]\nw=4\n");
    os::IniDeleteKey(file, "a", "X");
    os::IniEraseSection(file, "b");
    // Erasing a section that does not exist raises nothing and changes nothing.
    os::IniEraseSection(file, "nothing");
    // Key and section names match in any case, and erasing section B removes its key z with it.
    EXPECT_EQ(Slurp(file), "[A]\ny=2\n[C]\nw=4\n");
    EXPECT_EQ(os::IniReadKeys(file, "c"), (std::vector<std::string>{"w"}));
    EXPECT_TRUE(os::IniSectionExists(file, "a"));
    EXPECT_FALSE(os::IniSectionExists(file, "b"));
}

TEST(IniFile, ConcurrentWritersLoseNoKey) {
    TempDir dir;
    auto file = (dir / "a.ini").string();
    std::vector<std::thread> threads;
    // Eight threads add 20 distinct keys each into two shared sections; if two writers each read
    // the file before the other replaced it, one replacement would drop the other's keys, so all
    // 160 must be present.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 20; ++i)
                os::IniWriteInteger(file, "S" + std::to_string(t % 2),
                                    "k" + std::to_string(t) + "_" + std::to_string(i), i);
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(os::IniReadKeys(file, "S0").size() + os::IniReadKeys(file, "S1").size(), 160u);
}

TEST(IniFile, AFileChangedByAnotherProgramIsReadAgain) {
    TempDir dir;
    auto file = (dir / "a.ini").string();
    Spit(file, "[Connection]\nDataSource=one\n");
    EXPECT_EQ(os::IniReadString(file, "Connection", "DataSource", ""), "one");
    // Rewritten in place with a text of the same length, as an editor may: only its time of
    // change differs.
    struct stat before {};
    ::stat(file.c_str(), &before);
    // Rewrites until the change time differs, since a fast rewrite can keep the old time stamp and
    // would then look unchanged.
    do Spit(file, "[Connection]\nDataSource=two\n");
    while ([&] {
        struct stat now {};
        ::stat(file.c_str(), &now);
        return now.st_mtim.tv_sec == before.st_mtim.tv_sec && now.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
    }());
    // Same size, new change time: the reader must notice and read the file again.
    EXPECT_EQ(os::IniReadString(file, "Connection", "DataSource", ""), "two");
    // Removed, then made again.
    std::remove(file.c_str());
    // A removed file reads as absent, giving the default.
    EXPECT_EQ(os::IniReadString(file, "Connection", "DataSource", "none"), "none");
    Spit(file, "[Connection]\nDataSource=three\n");
    EXPECT_EQ(os::IniReadString(file, "Connection", "DataSource", ""), "three");
    // This process's own write is read back at once.
    os::IniWriteString(file, "Connection", "DataSource", "four");
    EXPECT_EQ(os::IniReadString(file, "Connection", "DataSource", ""), "four");
}

// A writer killed mid-write leaves its temporary file beside the ini; the clean-up removes it,
// and one of this process's id that it is not writing (an earlier run's of the same id). It
// keeps a running writer's, the temporary files of other files and anything below the folder.
TEST(IniFile, AKilledWritersTemporaryFileIsRemovedAndARunningOnesStays) {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string ini = (dir / "TorvaneWeb.ini").string();
    // A writer that was killed (its id names no process any more), and one still running.
    const pid_t killed = testsupport::EndedProcessId();
    ASSERT_GT(killed, 0);
    const testsupport::RunningProcess writer;
    const pid_t running = writer.Id();
    ASSERT_GT(running, 0);
    // Builds a temporary name of the form file.tmp-pid-n.
    auto temp = [&](const std::string& file, pid_t pid, int n) {
        return file + ".tmp-" + std::to_string(pid) + "-" + std::to_string(n);
    };
    const std::vector<std::string> left{temp(ini, killed, 0), temp(ini, ::getpid(), 1000000)};
    fs::create_directories(dir / "files");
    const std::vector<std::string> kept{ini, temp(ini, running, 5), temp((dir / "notes.ini").string(), killed, 1),
                                        (dir / "notes.tmp-x-1").string(),
                                        (dir / "files" / fs::path(left[0]).filename()).string()};
    for (const std::string& f : left) Spit(f, "[Port]");
    for (const std::string& f : kept) Spit(f, "keep");

    // Only the two names in left go: the killed writer's, and this process's own, which it is not
    // writing.
    EXPECT_EQ(os::RemoveAbandonedWrites(dir.str(), {"TorvaneWeb.ini"}), 2);
    for (const std::string& f : left) EXPECT_FALSE(fs::exists(f)) << f;
    for (const std::string& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
    // A second pass finds nothing left to remove.
    EXPECT_EQ(os::RemoveAbandonedWrites(dir.str(), {"TorvaneWeb.ini"}), 0);
}
