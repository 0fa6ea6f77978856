#pragma once
// Web addresses read the way a client will read them: parsed by libcurl's URL API (which
// normalises numeric IPv4 forms such as 0x7f.1), the host mapped by UTS #46 (libidn2:
// full-width letters and digits, ideographic full stops) and written back in ASCII, and
// the host judged as an address by value.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace velmora::web_url {

//! Why an address cannot be read as a web address.
enum class UrlFault {
    syntax,       //!< not a URL the parser takes
    no_host,      //!< no host name
    host_chars,   //!< the host holds a character no host name may hold
    bad_host,     //!< the host is not a well-formed name or address
    bad_port,     //!< a port outside 1–65535 or not a number
    credentials,  //!< a user, a password or login options
};

//! What the host names.
enum class HostKind {
    public_name,  //!< a name under a public domain
    local_name,   //!< localhost (any subdomain, any trailing dots), .local, .internal, one label
    public_ip,    //!< an IPv4 or IPv6 address reachable on the internet
    local_ipv4,   //!< loopback, private, link-local, shared, unspecified, broadcast, multicast
    local_ipv6,   //!< loopback, unspecified, link-local, unique-local, multicast, or a local IPv4 inside
};

//! A parsed address.
struct WebUrl {
    //! The whole address as the parser writes it back: scheme and host in lower case, the
    //! host in ASCII (IDNA), IPv4 in dotted quads, IPv6 compressed.
    std::string normalized;
    //! The scheme in lower case.
    std::string scheme;
    //! The host as in `normalized` (an IPv6 address without its brackets).
    std::string host;
    HostKind kind = HostKind::public_name;
};

//! The address parsed and judged, or why it cannot be read.
std::variant<WebUrl, UrlFault> parse_web_url(std::string_view url);

//! What `host` (ASCII, an IPv6 address without brackets) names.
std::optional<HostKind> judge_host(std::string_view host);

}  // namespace velmora::web_url
