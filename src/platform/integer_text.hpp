#pragma once
// The one reader of a signed integer written as text ("42", "-7", "+0012"), for ids and
// counts a peer sends as strings.

#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora::text {

//! An optional sign and one or more ASCII digits, nothing else (no blanks), within the
//! signed 64-bit range; none for any other text.
std::optional<std::int64_t> signed_integer_text(std::string_view text);

}  // namespace velmora::text
