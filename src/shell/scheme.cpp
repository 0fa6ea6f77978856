/*
 * Matches the origin as a prefix, then checks the next character, so a host `localhostx` is
 * refused.
 */
#include "shell/scheme.hpp"

namespace velmora::shell {

bool is_embedded_origin_uri(std::string_view uri) {
    if (!uri.starts_with(kOrigin)) return false;
    const std::string_view rest = uri.substr(kOrigin.size());
    return rest.empty() || rest.front() == '/' || rest.front() == '?' || rest.front() == '#';
}

}  // namespace velmora::shell
