/*
 * Checks optional JSON text for one labelled field: absent or blank passes, anything else goes
 * trimmed to the validator, whose refusal becomes an Error.
 */
#include "commands/optional_json_text.hpp"

#include <fmt/format.h>

#include "platform/error.hpp"
#include "platform/text.hpp"
#include "records/command_args.hpp"
#include "records/json_cursor.hpp"

namespace velmora {

void validate_optional_json(const std::optional<std::string>& value, std::string_view label) {
    if (!value) return;
    const std::string_view trimmed = text::trim(*value);
    if (trimmed.empty()) return;
    try {
        detail::validate_json(trimmed);
    } catch (const JsonReadError& e) {
        // The message is built from the refusal code alone, so no pasted text reaches it.
        throw Error(fmt::format("{} gecersiz: {}", label, unreadable_payload_reason(e.refusal())));
    }
}

}  // namespace velmora
