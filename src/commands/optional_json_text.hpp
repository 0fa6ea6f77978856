#pragma once
// The check of a JSON text a seller pastes into an account's form (credentials, settings).

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

//! Passes an absent or blank text; otherwise the trimmed text must be one JSON value, or
//! "<label> gecersiz: <reason>" is thrown. The reason names no value found in the text: it
//! may hold credentials.
void validate_optional_json(const std::optional<std::string>& value, std::string_view label);

}  // namespace velmora
