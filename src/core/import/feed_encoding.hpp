#pragma once
// Feed bytes to UTF-8: a leading UTF-8 byte-order mark is dropped, a feed whose XML
// declaration names another encoding is converted, everything else is taken as UTF-8.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/import/byte_source.hpp"

namespace velmora::import {

//! The encoding the start of a feed asks to be converted from ("ISO-8859-9"); absent for
//! UTF-8, for no declaration, for a name iconv does not know, and for a declared 16- or
//! 32-bit encoding in bytes that are plainly ASCII-compatible. A UTF-16 byte-order mark
//! gives "UTF-16".
std::optional<std::string> feed_encoding_to_convert(std::string_view head);

//! Wraps a raw feed stream so that it yields UTF-8: drops a UTF-8 byte-order mark and
//! converts a declared encoding as it streams. Reads at most the first 1 KiB ahead.
std::unique_ptr<ByteSource> utf8_feed_source(std::unique_ptr<ByteSource> raw);

//! The whole feed as UTF-8 text by the same rules; remaining invalid sequences become
//! U+FFFD.
std::string decode_feed_bytes(std::string_view raw);

}  // namespace velmora::import
