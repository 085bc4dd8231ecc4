/*
 * Tests two things. ResolveDataFolder turns a configured value into an absolute folder ending in
 * "/". SafeClientAddress reduces a client address to characters that are safe in an ini key built
 * by BuildLanguageKey.
 */
#include "core/Session_Paths.h"

#include <gtest/gtest.h>

namespace {

TEST(SessionPaths, DataFolderTable) {
    // One configured value, the folder expected against the base "/srv/app/", and whether the
    // value is refused.
    struct Case {
        const char* value;
        const char* folder;
        bool refused;
    } cases[] = {
        {"", "/srv/app/", false},
        {"files", "/srv/app/files/", false},
        {"files\\", "/srv/app/files/", false},
        {"Data\\Main", "/srv/app/Data/Main/", false},
        {".\\store", "/srv/app/store/", false},
        {"./store/", "/srv/app/store/", false},
        {"..\\Data", "/srv/Data/", false},
        {"..\\..\\Data", "/Data/", false},
        {"..\\..\\..\\..\\Data", "/Data/", false},
        {"\\Data", "/Data/", false},
        {"/var/lib/torvane", "/var/lib/torvane/", false},
        {"D:\\Data", "/srv/app/files/", true},
        {"\\\\server\\share", "/srv/app/files/", true},
    };
    // Backslashes become slashes and relative values are resolved against the base. ".." climbs no
    // higher than "/", so four levels from "/srv/app/" still end at "/Data/". Drive letters and
    // "\\\\" shares are refused and fall back to the base plus "files/".
    for (const auto& c : cases) {
        DataFolderResult r = ResolveDataFolder(c.value, "/srv/app/");
        EXPECT_EQ(r.folder, c.folder) << c.value;
        EXPECT_EQ(r.refused, c.refused) << c.value;
    }
    // A base without a trailing slash gives the same result.
    EXPECT_EQ(ResolveDataFolder("files", "/srv/app").folder, "/srv/app/files/");
}

TEST(SessionPaths, LanguageKeyCarriesOnlyTheAddress) {
    // The key is "RTL_", then the address and the three fields, all joined by "_".
    EXPECT_EQ(BuildLanguageKey(SafeClientAddress("10.0.0.5"), "0", "0", "0"), "RTL_10.0.0.5_0_0_0");
    // An IPv4-mapped IPv6 address is reduced to its IPv4 form.
    EXPECT_EQ(SafeClientAddress("::ffff:10.0.0.5"), "10.0.0.5");
    EXPECT_EQ(SafeClientAddress("fe80::1"), "fe80::1");
    EXPECT_EQ(BuildLanguageKey(SafeClientAddress("2001:db8:1:2::/64"), "0", "0", "0"), "RTL_2001:db8:1:2::/64_0_0_0");
    // Whatever comes in, only hex digits, ".", ":" and "/" remain, so a client address cannot add
    // ini sections or keys.
    for (const char* hostile : {"1.2.3.4]\n[Port]\nHTTP=1", "a=b", "x_y z"})
        EXPECT_EQ(SafeClientAddress(hostile).find_first_not_of("0123456789abcdefABCDEF.:/"), std::string::npos);
    EXPECT_EQ(SafeClientAddress(""), "127.0.0.1");
}

}  // namespace
