#pragma once
// The one writer of JSON string literals, shared by the record writer, the command answers
// and the import's raw node texts.

#include <string>
#include <string_view>

namespace velmora::json_text {

//! Appends `text` as a quoted JSON string: `"` and `\` escaped, control characters as
//! \b \f \n \r \t or \u00XX, everything else as it is. Invalid UTF-8 is written lossily
//! (U+FFFD per invalid sequence), so the output is always valid JSON.
void append_string(std::string& out, std::string_view text);

}  // namespace velmora::json_text
