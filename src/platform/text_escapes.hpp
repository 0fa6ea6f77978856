#pragma once
// Escapes of text for the two languages it is written into: SQL LIKE patterns and HTML.

#include <string>
#include <string_view>

namespace velmora::text {

//! A LIKE pattern (with a backslash as its ESCAPE) that finds `text` anywhere, its "%", "_"
//! and backslashes taken literally.
std::string like_contains_pattern(std::string_view text);

//! `text` with "&", "<", ">", '"' and "'" written as HTML character references, for an
//! element body or a quoted attribute; "'" as "&#x27;" when `hex_apostrophe`, else "&#39;".
std::string escape_html(std::string_view text, bool hex_apostrophe = false);

}  // namespace velmora::text
