#pragma once
// Streaming conversion of feed bytes in another encoding to UTF-8. An undecodable
// sequence becomes one U+FFFD, the stream resynchronises after it (a whole UTF-16 or
// UTF-32 unit, the sequence's own length in multi-byte encodings), and its byte offset in
// the raw feed is kept for the caller to report.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/import/byte_source.hpp"

namespace velmora::import {

//! How far an undecodable sequence reaches, so the decoder goes on from the right byte.
enum class InvalidUnit {
    Byte,       // single-byte encodings and names we do not know: one byte
    Pair,       // UTF-16: one code unit
    Quad,       // UTF-32: one code unit
    MultiByte,  // a lead byte and the byte after it, unless that one is ASCII
    ShiftJis,   // as MultiByte, but the single-byte katakana range leads nothing
};

//! What a feed is converted from: iconv's name and how invalid sequences are skipped.
//! `big5` takes the Big5 decoder (CP950 with the HKSCS extensions) in place of iconv.
struct FeedEncodingPlan {
    std::string name;
    InvalidUnit unit = InvalidUnit::Byte;
    bool big5 = false;
};

//! Takes `inner` and converts it to UTF-8 as it streams; absent, leaving `inner` as it
//! was, when iconv cannot open the encoding.
std::unique_ptr<ByteSource> decoding_source(const FeedEncodingPlan& plan, std::unique_ptr<ByteSource>& inner);

}  // namespace velmora::import
