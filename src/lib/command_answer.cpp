/*
 * Wraps a command's answer in the JSON object sent to the interface, inserting a success value as
 * it stands and encoding an error as a JSON string.
 */
#include "lib/command_answer.hpp"

#include "platform/json_text.hpp"
#include "records/json_writer.hpp"

namespace velmora {

std::string answer_envelope(const CommandAnswer& answer) {
    std::string out;
    if (answer.ok) {
        // The 20 extra bytes are the 19 characters of the success prefix and the closing brace, so
        // a non-empty value fits without the string growing.
        out.reserve(answer.text.size() + 20);
        out += R"({"ok":true,"value":)";
        // The text is already JSON and must not be quoted again. A command with no result leaves
        // it empty, and null keeps the object valid: {"ok":true,"value":null}.
        out += answer.text.empty() ? "null" : answer.text;
    } else {
        out += R"({"ok":false,"error":)";
        // Error text is free text that may contain quotes or line breaks, so it goes through the
        // JSON writer; the prefix above has no opening quote because the writer adds the quotes
        // itself.
        json_text::append_string(out, answer.text);
    }
    out.push_back('}');
    return out;
}

}  // namespace velmora
