/*
 * Puts client address text into one canonical spelling and decides which address a request belongs
 * to. UsualAddress parses text, with an optional port, through inet_pton and writes it back with
 * inet_ntop; CountedAddress and TrustedProxies both build on it, so the trusted list, peers,
 * forwarded hops and per-address counts all compare the same spelling. ClientOf reads
 * X-Forwarded-For from its end and stops at the first hop that is not a trusted proxy.
 */
#include "platform/web/ClientAddress.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/os/Text.h"

namespace web::http {
namespace {

// One to five decimal digits, as a port after a colon must be.
bool AllDigits(std::string_view s) {
    return !s.empty() && s.size() <= 5 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string UsualAddress(std::string_view text) {
    // The longest IPv6 text plus room for brackets and a port; longer text is refused before any
    // parsing.
    if (text.empty() || text.size() > INET6_ADDRSTRLEN + 8) return {};
    std::string_view host = text;
    if (host.front() == '[') {
        const size_t close = host.find(']');
        if (close == std::string_view::npos) return {};
        std::string_view rest = host.substr(close + 1);
        if (!rest.empty() && (rest.front() != ':' || !AllDigits(rest.substr(1)))) return {};
        host = host.substr(1, close - 1);
    } else if (const size_t colon = host.find(':');
               colon != std::string_view::npos && host.find(':', colon + 1) == std::string_view::npos) {
        if (!AllDigits(host.substr(colon + 1))) return {};
        host = host.substr(0, colon);  // an IPv4 address and its port
    }
    // Unbracketed text with two or more colons reaches here whole and is tried only as IPv6, so
    // such text can carry no port.
    const std::string h(host);
    char out[INET6_ADDRSTRLEN] = "";
    in_addr v4{};
    if (::inet_pton(AF_INET, h.c_str(), &v4) == 1) return ::inet_ntop(AF_INET, &v4, out, sizeof out);
    in6_addr v6{};
    if (::inet_pton(AF_INET6, h.c_str(), &v6) != 1) return {};
    // For a mapped address the last four bytes are the IPv4 address, so such a peer matches a
    // trusted entry written as plain IPv4.
    if (IN6_IS_ADDR_V4MAPPED(&v6)) {
        std::memcpy(&v4, &v6.s6_addr[12], 4);
        return ::inet_ntop(AF_INET, &v4, out, sizeof out);
    }
    return ::inet_ntop(AF_INET6, &v6, out, sizeof out);
}

std::string CountedAddress(std::string_view address) {
    const std::string text = UsualAddress(address);
    if (text.empty()) return std::string(address);
    in6_addr v6{};
    // An IPv4 result has no colon and is counted as itself.
    if (text.find(':') == std::string::npos || ::inet_pton(AF_INET6, text.c_str(), &v6) != 1) return text;
    // Zeroing the last eight bytes keeps the /64 prefix: 2001:db8:1:2:aaaa::1 becomes
    // "2001:db8:1:2::" and then "2001:db8:1:2::/64".
    std::memset(&v6.s6_addr[8], 0, 8);
    char out[INET6_ADDRSTRLEN] = "";
    return std::string(::inet_ntop(AF_INET6, &v6, out, sizeof out)) + "/64";
}

TrustedProxies TrustedProxies::Parse(std::string_view list, std::vector<std::string>* refused) {
    TrustedProxies t;
    for (std::string_view item : ListItems(list)) {
        std::string a = UsualAddress(item);
        if (a.empty()) {
            // The refused item is reported as it was written, not normalized.
            if (refused) refused->emplace_back(item);
        } else if (!t.Trusts(a)) {
            t.addresses_.push_back(std::move(a));
        }
    }
    return t;
}

bool TrustedProxies::Trusts(std::string_view address) const {
    return std::find(addresses_.begin(), addresses_.end(), address) != addresses_.end();
}

std::optional<std::string> TrustedProxies::ClientOf(const std::string& peer, const Headers& headers) const {
    // An empty list or an untrusted peer means the peer is the client, returned as given rather
    // than normalized.
    if (addresses_.empty() || !Trusts(UsualAddress(peer))) return peer;
    const auto [from, to] = headers.equal_range("X-Forwarded-For");
    if (from == to) return peer;
    // Several fields make one list, in their order: read from the last field's end.
    std::string nearest;  // the trusted hop read last
    // Fields are walked last to first and each field's items right to left, so hops come nearest
    // proxy first.
    for (auto field = std::make_reverse_iterator(to); field != std::make_reverse_iterator(from); ++field) {
        std::string_view rest = field->second;
        while (!rest.empty()) {
            const size_t comma = rest.rfind(',');
            const std::string_view item = os::TrimView(comma == std::string_view::npos ? rest : rest.substr(comma + 1));
            rest = rest.substr(0, comma == std::string_view::npos ? 0 : comma);
            // Empty items, as from ",," or a trailing comma, are skipped.
            if (item.empty()) continue;
            std::string hop = UsualAddress(item);
            // A hop that is no address yields nothing, so the request is refused rather than
            // credited to the trusted proxy.
            if (hop.empty()) return std::nullopt;
            if (!Trusts(hop)) return hop;
            nearest = std::move(hop);
        }
    }
    // Trusted proxies all the way: the first of them is the client.
    if (nearest.empty()) return std::nullopt;
    // Every hop was trusted: the leftmost, read last, is returned.
    return nearest;
}

}  // namespace web::http
