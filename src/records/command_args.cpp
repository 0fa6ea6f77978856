#include "records/command_args.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <vector>

#include "platform/error.hpp"

namespace velmora {

namespace {

// Where valid JSON text escapes a NUL character inside a string ("\u0000"); a raw NUL
// byte is no valid JSON and never gets this far.
std::vector<std::size_t> nul_escapes(std::string_view text) {
    std::vector<std::size_t> found;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            in_string = !in_string;
        } else if (in_string && c == '\\' && i + 1 < text.size()) {
            if (text.compare(i + 1, 5, "u0000") == 0) found.push_back(i);
            ++i;  // the escaped character, never a quote that ends the string
        }
    }
    return found;
}

// The JSON reader's reason for a payload it could not read, in the seller's words: what
// was wrong, and where ("at line 1 column 12" becomes "satır 1, sütun 12").
std::string unreadable_payload_reason(std::string_view reason) {
    struct Known {
        std::string_view starts;
        std::string_view text;
    };
    static constexpr Known kKnown[] = {
        {"lone leading surrogate", "metinde eşi olmayan bir vekil karakter (\\uD800-\\uDFFF) var"},
        {"invalid escape", "metinde geçersiz bir ters bölü (\\) kaçışı var"},
        // A leading surrogate not followed by its trailing one.
        {"unexpected end of hex escape", "metinde eşi olmayan bir vekil karakter (\\uD800-\\uDFFF) var"},
        {"invalid unicode code point", "metinde geçersiz bir Unicode karakteri var"},
        {"control character", "metinde kaçışsız bir denetim karakteri var"},
        {"EOF while parsing", "JSON metni yarıda bitiyor"},
        {"invalid number", "JSON metninde geçersiz bir sayı var"},
        {"number out of range", "JSON metninde sınır dışı bir sayı var"},
        {"recursion limit", "JSON metni çok derin iç içe"},
    };
    std::string text = "JSON metni bozuk";
    for (const Known& known : kKnown) {
        if (reason.starts_with(known.starts)) {
            text = known.text;
            break;
        }
    }
    constexpr std::string_view kAt = " at line ";
    const std::size_t at = reason.rfind(kAt);
    const std::size_t column = reason.rfind(" column ");
    if (at != std::string_view::npos && column != std::string_view::npos && column > at) {
        text += fmt::format(" (satır {}, sütun {})", reason.substr(at + kAt.size(), column - at - kAt.size()),
                            reason.substr(column + 8));
    }
    return text;
}

}  // namespace

CommandArgs::CommandArgs(std::string command, CommandPayload payload)
    : command_(std::move(command)), payload_(std::move(payload)) {
    if (payload_.is_bytes()) return;
    const std::string& text = payload_.data();
    try {
        detail::validate_json(text);
    } catch (const JsonReadError& e) {
        parse_error_ = e.what();
        return;
    }
    nul_escapes_ = nul_escapes(text);
    detail::JsonCursor cursor(text, detail::ReadMode::Value);
    if (cursor.peek_value() != '{') return;
    for (auto& entry : cursor.scan_object()) {
        detail::JsonCursor value(text, detail::ReadMode::Value);
        value.seek(entry.value_pos);
        value.skip_value();
        members_.push_back({std::move(entry.key), entry.value_pos, value.pos() - entry.value_pos});
    }
}

void CommandArgs::fail(std::string_view key, std::string_view reason) const {
    throw Error(fmt::format("invalid args `{}` for command `{}`: {}", key, command_, reason));
}

std::optional<std::string_view> CommandArgs::find(std::string_view key) const {
    if (parse_error_) {
        throw Error(fmt::format("`{}` komutunun bilgileri okunamadı: {}. Sayfayı yenileyip yeniden deneyin.",
                                command_, unreadable_payload_reason(*parse_error_)));
    }
    auto it = std::lower_bound(members_.begin(), members_.end(), key,
                               [](const Member& m, std::string_view k) { return m.key < k; });
    if (it == members_.end() || it->key != key) return std::nullopt;
    // A NUL inside a text would cut it short wherever it goes next (a C string, a header,
    // the credential store): no argument carries one.
    const auto nul = std::lower_bound(nul_escapes_.begin(), nul_escapes_.end(), it->offset);
    if (nul != nul_escapes_.end() && *nul < it->offset + it->length) fail(key, kNulRefusal);
    return std::string_view(payload_.data()).substr(it->offset, it->length);
}

std::string_view CommandArgs::required_value(std::string_view key) const {
    if (key.empty()) {
        fail(key, fmt::format("command {} has an argument with no name with a non-optional value", command_));
    }
    if (payload_.is_bytes()) {
        fail(key, fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                              command_, key));
    }
    auto value = find(key);
    if (!value) fail(key, fmt::format("command {} missing required key {}", command_, key));
    return *value;
}

std::optional<std::string_view> CommandArgs::optional_value(std::string_view key) const {
    if (payload_.is_bytes()) {
        fail(key, fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                              command_, key));
    }
    auto value = find(key);
    if (!value || *value == "null") return std::nullopt;
    return value;
}

std::int64_t CommandArgs::i64(std::string_view key) const {
    return read_as<std::int64_t>(key, required_value(key));
}

std::optional<std::int64_t> CommandArgs::optional_i64(std::string_view key) const {
    auto value = optional_value(key);
    if (!value) return std::nullopt;
    return read_as<std::int64_t>(key, *value);
}

std::optional<bool> CommandArgs::optional_bool(std::string_view key) const {
    auto value = optional_value(key);
    if (!value) return std::nullopt;
    return read_as<bool>(key, *value);
}

std::string CommandArgs::text(std::string_view key) const {
    return read_as<std::string>(key, required_value(key));
}

std::optional<std::string> CommandArgs::optional_text(std::string_view key) const {
    auto value = optional_value(key);
    if (!value) return std::nullopt;
    return read_as<std::string>(key, *value);
}

}  // namespace velmora
