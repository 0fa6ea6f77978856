#pragma once
// The embedded origin of the window: the custom scheme that serves the interface files
// and carries command calls.

#include <string_view>

namespace velmora::shell {

//! The custom URI scheme of the embedded interface.
inline constexpr std::string_view kScheme = "velmora";
//! The one origin the interface runs on.
inline constexpr std::string_view kOrigin = "velmora://localhost";
//! Path prefix of command calls: POST /ipc/<command>.
inline constexpr std::string_view kIpcPrefix = "/ipc/";

//! True when `uri` lies on the embedded origin (scheme and host exactly).
bool is_embedded_origin_uri(std::string_view uri);

}  // namespace velmora::shell
