#pragma once
// Which client a request comes from: the socket's peer, unless the peer is a proxy the owner
// named as trusted. Then it is the last address of X-Forwarded-For that is not itself a trusted
// proxy (the one the nearest trusted proxy saw; what stands before it the client may have
// written, and it is never read). Every other request's X-Forwarded-For is ignored.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/web/HttpMessage.h"

namespace web::http {

class TrustedProxies {
public:
    TrustedProxies() = default;
    // A comma-separated list of IPv4 or IPv6 addresses; items that are no address are left out
    // and given in `refused`.
    static TrustedProxies Parse(std::string_view list, std::vector<std::string>* refused = nullptr);
    bool Empty() const { return addresses_.empty(); }
    const std::vector<std::string>& Addresses() const { return addresses_; }  // in their usual form
    bool Trusts(std::string_view address) const;
    // The client's address for a request from `peer` with these headers. The header is read from
    // its end, hop by hop, only as far as the hops the trusted proxies added. Nothing when a
    // trusted proxy's request carries the header but the hop that names its client is no
    // address: such a request is refused, never taken for the proxy's own. A trusted proxy's
    // request without the header is the proxy's own (its owner working on that machine).
    std::optional<std::string> ClientOf(const std::string& peer, const Headers& headers) const;

private:
    std::vector<std::string> addresses_;
};

// An address in its usual form: IPv4 dotted, IPv6 as the system writes it, an IPv4 address
// mapped into IPv6 as IPv4; a port after an IPv4 address or a bracketed IPv6 one is dropped.
// Empty when the text is no address.
std::string UsualAddress(std::string_view text);

// What a client is counted as wherever counts are kept per address: an IPv4 address itself (also
// when mapped into IPv6), an IPv6 address its /64 ("2001:db8:1:2::/64"), since one device or home
// network holds a whole /64 and may take a new address from it for every request. Text that is
// no address is given back as it is.
std::string CountedAddress(std::string_view address);

}  // namespace web::http
