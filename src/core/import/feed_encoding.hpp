#pragma once
// Feed bytes to UTF-8: a leading UTF-8 byte-order mark is dropped, a feed whose XML
// declaration names another encoding is converted (labels read as browsers read them),
// UTF-16 and UTF-32 are recognised with or without a byte-order mark, everything else is
// UTF-8.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/import/byte_source.hpp"

namespace velmora::import {

//! How much of the start of a feed decides its encoding.
inline constexpr std::size_t kFeedSniffSize = 64 * 1024;

//! The iconv name of the encoding the start of a feed (up to `kFeedSniffSize` bytes) asks
//! to be converted from. A declared label is mapped as the WHATWG Encoding Standard maps it
//! ("ISO-8859-9" and "latin5" give "WINDOWS-1254", "ISO-8859-1" and "US-ASCII" give
//! "WINDOWS-1252", "Shift_JIS" gives "CP932", "big5" gives "BIG5", read by our own Big5
//! decoder); a label outside that table is handed to iconv as written. A UTF-32 byte-order
//! mark gives "UTF-32", a UTF-16 one "UTF-16", a leading "<" in UTF-32 without one
//! "UTF-32BE" or "UTF-32LE", a leading "<?" in UTF-16 without one "UTF-16BE" or "UTF-16LE". Absent for UTF-8,
//! for no declaration, for a name iconv does not know, for a declared 16- or 32-bit encoding in bytes that
//! are plainly ASCII-compatible, and for a declared single-byte encoding when the start holds non-ASCII bytes
//! that are all valid UTF-8 (such feeds are UTF-8 whatever they declare).
std::optional<std::string> feed_encoding_to_convert(std::string_view head);

//! Wraps a raw feed stream so that it yields UTF-8: drops a UTF-8 byte-order mark and
//! converts a declared encoding as it streams. Reads at most `kFeedSniffSize` bytes ahead.
//! A converting source replaces each undecodable sequence with one U+FFFD, goes on after
//! it and keeps its raw offset (`ByteSource::decode_issues`).
std::unique_ptr<ByteSource> utf8_feed_source(std::unique_ptr<ByteSource> raw);

//! The whole feed as UTF-8 text by the same rules; remaining invalid sequences become
//! U+FFFD.
std::string decode_feed_bytes(std::string_view raw);

}  // namespace velmora::import
