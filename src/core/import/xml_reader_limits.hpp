#pragma once
// The bounds of the XML reader, shared by its text reading (xml_reader.cpp) and its
// markup reading (xml_markup.cpp).

#include <cstddef>
#include <string_view>

namespace velmora::import::xml_limits {

constexpr std::size_t kInitialCapacity = 256 * 1024;
constexpr std::size_t kMaxReferenceName = 64;
constexpr std::size_t kMinReadSize = 4096;
// Deeper nesting is refused: every open level lengthens each path, so a small document
// of endless nesting would cost memory quadratic in its size.
constexpr std::size_t kMaxDepth = 1024;
constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

constexpr std::size_t kValidateAhead = 64 * 1024;

// The longest text or CDATA event: a longer run is reported in pieces of about this size,
// so the buffer holds a piece at a time however long the value is.
constexpr std::size_t kMaxTextPiece = 64 * 1024;

// The longest tag, comment, instruction or document type the reader holds whole; a longer
// one stops the pass (its attributes or content would have to be held at once).
constexpr std::size_t kMaxMarkupBytes = 8 * 1024 * 1024;
constexpr std::string_view kMarkupTooLong =
    "Bir etiket ya da bölüm 8 MiB'tan uzun; XML daha fazla okunamadı.";

}  // namespace velmora::import::xml_limits
