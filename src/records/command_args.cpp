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

}  // namespace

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
        {"trailing characters", "JSON metninin sonunda fazladan karakter var"},
        {"trailing comma", "JSON metninde fazladan bir virgül var"},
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

namespace {

// What the reader expected, in the seller's words ("i64", "struct X with 3 elements", ...).
std::string expected_kind(std::string_view expected) {
    if (expected == "i64" || expected == "i32") return "bir tam sayı";
    if (expected == "usize" || expected == "u32") return "sıfır ya da pozitif bir tam sayı";
    if (expected == "u8") return "0 ile 255 arasında bir tam sayı";
    if (expected == "f64") return "bir sayı";
    if (expected == "a string") return "bir metin";
    if (expected == "a boolean") return "true ya da false";
    if (expected == "a sequence") return "bir liste";
    if (expected.starts_with("struct ")) return "bir nesne";
    return "geçerli bir değer";
}

// What the reader found, by kind only: a value may be a secret, so none is repeated.
std::string found_kind(std::string_view found) {
    if (found.starts_with("null")) return "boş değer (null)";
    if (found.starts_with("boolean")) return "true/false";
    if (found.starts_with("string")) return "metin";
    if (found.starts_with("integer")) return "tam sayı";
    if (found.starts_with("floating point")) return "ondalık sayı";
    if (found.starts_with("sequence")) return "liste";
    if (found.starts_with("map")) return "nesne";
    return "başka bir değer";
}

// The text between the first pair of backticks of `text`.
std::string_view quoted(std::string_view text) {
    const std::size_t open = text.find('`');
    const std::size_t close = open == std::string_view::npos ? open : text.find('`', open + 1);
    if (close == std::string_view::npos) return {};
    return text.substr(open + 1, close - open - 1);
}

// " (satır L, sütun C)" of a reason of a stored text; "" for a reason without a position.
std::string position_of(std::string_view reason) {
    constexpr std::string_view kAt = " at line ";
    const std::size_t at = reason.rfind(kAt);
    const std::size_t column = reason.rfind(" column ");
    if (at == std::string_view::npos || column == std::string_view::npos || column < at) return {};
    return fmt::format(" (satır {}, sütun {})", reason.substr(at + kAt.size(), column - at - kAt.size()),
                       reason.substr(column + 8));
}

// The record reader's refusal of the member at `field` ("" for the whole text), in
// Turkish, naming the field.
std::string reading_refusal(std::string field, std::string_view reason) {
    const auto member = [&](std::string_view name) {
        return field.empty() ? std::string(name) : field + "." + std::string(name);
    };
    // "`f` alanı", "`f` alanının", "`f` alanında"; for the whole text "JSON metni", ...
    const auto named = [](std::string_view name, std::string_view ending) {
        if (name.empty())
            return fmt::format("JSON metni{}", ending == "" ? "" : ending == "nın" ? "nin" : "nde");
        return fmt::format("`{}` alanı{}", name, ending);
    };
    const std::string at = position_of(reason);
    if (reason.starts_with("missing field ")) {
        return fmt::format("{} eksik{}", named(member(quoted(reason)), ""), at);
    }
    if (reason.starts_with("duplicate field ")) {
        return fmt::format("{} iki kez verilmiş{}", named(member(quoted(reason)), ""), at);
    }
    constexpr std::string_view kExpected = ", expected ";
    const std::size_t expected_at = reason.find(kExpected);
    std::string_view expected;
    if (expected_at != std::string_view::npos) {
        expected = reason.substr(expected_at + kExpected.size());
        expected = expected.substr(0, expected.find(" at line "));
    }
    if (reason.starts_with("invalid type: ")) {
        const std::string_view found = reason.substr(
            14, expected_at == std::string_view::npos ? std::string_view::npos : expected_at - 14);
        return fmt::format("{} {} olmalı, {} geldi{}", named(field, ""), expected_kind(expected),
                           found_kind(found), at);
    }
    if (reason.starts_with("invalid value: ")) {
        return fmt::format("{} değeri sınır dışı: {} olmalı{}", named(field, "nın"), expected_kind(expected),
                           at);
    }
    if (reason.starts_with("invalid length ")) {
        if (expected.starts_with("fewer elements"))
            return fmt::format("{} gereğinden fazla değer var{}", named(field, "nda"), at);
        return fmt::format("{} değerler eksik: bir nesne ya da alanlarının tam listesi olmalı{}",
                           named(field, "nda"), at);
    }
    if (reason.starts_with("number out of range")) {
        return fmt::format("{} sınır dışı bir sayı var{}", named(field, "nda"), at);
    }
    if (field.empty()) return unreadable_payload_reason(reason);
    return fmt::format("{} okunamadı: {}", named(field, ""), unreadable_payload_reason(reason));
}

std::string bytes_refusal(std::string_view key) {
    return fmt::format("`{}` bilgisi JSON olarak gelmeli, ham veri (bytes) olarak geldi", key);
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

std::string json_reading_refusal(const JsonReadError& e) { return reading_refusal(e.path(), e.what()); }

void CommandArgs::fail(std::string_view, std::string_view reason) const {
    throw Error(fmt::format("`{}` komutunun bilgileri geçersiz: {}.", command_, reason));
}

void CommandArgs::fail_reading(std::string_view key, const JsonReadError& e) const {
    std::string field(key);
    if (const std::string path = e.path(); !path.empty()) field += (path.front() == '[' ? "" : ".") + path;
    fail(key, reading_refusal(std::move(field), e.what()));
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
    if (nul != nul_escapes_.end() && *nul < it->offset + it->length)
        fail(key, fmt::format("`{}` alanı: {}", key, kNulRefusal.substr(0, kNulRefusal.size() - 1)));
    return std::string_view(payload_.data()).substr(it->offset, it->length);
}

std::string_view CommandArgs::required_value(std::string_view key) const {
    if (key.empty()) fail(key, "adı olmayan zorunlu bir bilgi bekleniyor");
    if (payload_.is_bytes()) fail(key, bytes_refusal(key));
    auto value = find(key);
    if (!value) fail(key, fmt::format("`{}` bilgisi eksik", key));
    return *value;
}

std::optional<std::string_view> CommandArgs::optional_value(std::string_view key) const {
    if (payload_.is_bytes()) fail(key, bytes_refusal(key));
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
