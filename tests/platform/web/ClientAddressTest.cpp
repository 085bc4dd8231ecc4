// Which client a request comes from: the peer, unless it is a trusted proxy, whose
// X-Forwarded-For then names the client by its last address that is not a trusted proxy. What a
// client may have written before that is never read, however long; a hop that is read and is no
// address refuses the request, which is never the proxy's own.
#include "platform/web/ClientAddress.h"

#include <gtest/gtest.h>

using web::http::Headers;
using web::http::TrustedProxies;

namespace {

TEST(ClientAddress, TheLastUntrustedForwardedAddressFromATrustedProxyIsTheClient) {
    std::vector<std::string> refused;
    const TrustedProxies proxies = TrustedProxies::Parse(" 10.0.0.1,10.0.0.2 , ::1, proxy.local, 300.1.1.1,", &refused);
    EXPECT_EQ(proxies.Addresses(), (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "::1"}));
    EXPECT_EQ(refused, (std::vector<std::string>{"proxy.local", "300.1.1.1"}));
    auto longList = [](const std::string& item) {
        std::string s;
        while (s.size() <= 16 * 1024) s += item + ", ";
        return s;
    };
    struct Case {
        const char* what;
        std::string peer;
        std::vector<std::string> forwarded;  // X-Forwarded-For fields, in order
        std::string client;                  // empty: refused
    };
    const Case cases[] = {
        {"a peer that is no proxy", "10.0.0.9", {"198.51.100.7"}, "10.0.0.9"},
        {"a proxy that forwards nothing", "10.0.0.1", {}, "10.0.0.1"},
        {"a proxy's client", "10.0.0.1", {"198.51.100.7"}, "198.51.100.7"},
        {"what the client wrote before", "10.0.0.1", {"203.0.113.5, 198.51.100.7"}, "198.51.100.7"},
        {"garbage the client wrote before", "10.0.0.1", {"<script>, 198.51.100.7"}, "198.51.100.7"},
        {"a chain of trusted proxies", "10.0.0.1", {"203.0.113.5, 198.51.100.7, 10.0.0.2"}, "198.51.100.7"},
        {"fields one after another", "10.0.0.1", {"203.0.113.5", "198.51.100.7"}, "198.51.100.7"},
        {"trusted proxies all the way", "10.0.0.1", {"10.0.0.2"}, "10.0.0.2"},
        {"a long list the client wrote before", "10.0.0.1", {longList("192.0.2.1") + "198.51.100.7"}, "198.51.100.7"},
        {"long garbage the client wrote before", "10.0.0.1", {longList("x") + "198.51.100.7"}, "198.51.100.7"},
        {"a long list in fields before", "10.0.0.1", {longList("192.0.2.1"), "198.51.100.7, 10.0.0.2"}, "198.51.100.7"},
        {"a malformed last address", "10.0.0.1", {"198.51.100.7, unknown"}, ""},
        {"a malformed address before a trusted proxy", "10.0.0.1", {"unknown, 10.0.0.2"}, ""},
        {"two addresses without a comma", "10.0.0.1", {"203.0.113.5 198.51.100.7"}, ""},
        {"a long last item", "10.0.0.1", {"198.51.100.7, " + std::string(5000, '1')}, ""},
        {"a header without an address", "10.0.0.1", {" , "}, ""},
        {"an empty header", "10.0.0.1", {""}, ""},
        {"an IPv4 address with its port", "10.0.0.1", {"198.51.100.7:51234"}, "198.51.100.7"},
        {"a bracketed IPv6 address with its port", "10.0.0.1", {"[2001:DB8::1]:443"}, "2001:db8::1"},
        {"an IPv6 address", "10.0.0.1", {"2001:db8:0:0:0:0:0:1"}, "2001:db8::1"},
        {"an IPv4 address mapped into IPv6", "10.0.0.1", {"::ffff:198.51.100.7"}, "198.51.100.7"},
        {"a proxy on IPv6", "::1", {"198.51.100.7"}, "198.51.100.7"},
        {"a proxy's IPv4 address mapped into IPv6", "::ffff:10.0.0.2", {"198.51.100.7"}, "198.51.100.7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Headers h;
        for (const auto& f : c.forwarded) h.emplace("x-forwarded-for", f);
        h.emplace("X-Real-IP", "203.0.113.99");
        EXPECT_EQ(proxies.ClientOf(c.peer, h).value_or(""), c.client);
    }
    // No proxy trusted (the default): every request is its peer's.
    Headers h{{"X-Forwarded-For", "198.51.100.7, unknown"}};
    EXPECT_EQ(TrustedProxies::Parse("").ClientOf("10.0.0.1", h), "10.0.0.1");
}

}  // namespace

namespace {

TEST(ClientAddress, AnIPv6ClientIsCountedAsItsSlash64) {
    struct Case {
        const char* address;
        const char* counted;
    } cases[] = {
        {"192.0.2.7", "192.0.2.7"},
        {"::ffff:192.0.2.7", "192.0.2.7"},
        {"2001:db8:1:2:aaaa:bbbb:cccc:dddd", "2001:db8:1:2::/64"},
        {"2001:db8:1:2::1", "2001:db8:1:2::/64"},
        {"::1", "::/64"},
        {"", ""},
        {"no address", "no address"},
    };
    for (const Case& c : cases) EXPECT_EQ(web::http::CountedAddress(c.address), c.counted) << c.address;
}

}  // namespace
