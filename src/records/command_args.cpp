/*
 * Turns the payload of one command call into typed arguments and words the refusals in Turkish.
 * The constructor checks the whole JSON text once and keeps what the readers share: the refusal if
 * the text was unreadable, the span of each top-level value, and the offsets of escaped NULs. A
 * reader gets its span from required_value or optional_value, which both go through find, and
 * read_as then parses that span alone. An unreadable payload throws nothing until an argument is
 * asked for. The wording helpers work from a refusal's kinds, names and positions, so they have no
 * value to repeat.
 */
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
    // The text has already passed validate_json, so each unescaped quote either opens or closes a
    // string and a simple toggle is enough.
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

namespace {

// What is wrong with a text that is no JSON, in the seller's words.
std::string_view syntax_reason(JsonSyntax syntax) {
    switch (syntax) {
        case JsonSyntax::LoneSurrogate:
        case JsonSyntax::UnexpectedEndOfHexEscape:  // a leading surrogate without its trailing one
            return "metinde eşi olmayan bir vekil karakter (\\uD800-\\uDFFF) var";
        case JsonSyntax::InvalidEscape:
            return "metinde geçersiz bir ters bölü (\\) kaçışı var";
        case JsonSyntax::InvalidCodePoint:
            return "metinde geçersiz bir Unicode karakteri var";
        case JsonSyntax::ControlCharacter:
            return "metinde kaçışsız bir denetim karakteri var";
        case JsonSyntax::EofValue:
        case JsonSyntax::EofString:
        case JsonSyntax::EofList:
        case JsonSyntax::EofObject:
            return "JSON metni yarıda bitiyor";
        case JsonSyntax::InvalidNumber:
            return "JSON metninde geçersiz bir sayı var";
        case JsonSyntax::NumberOutOfRange:
            return "JSON metninde sınır dışı bir sayı var";
        case JsonSyntax::RecursionLimit:
            return "JSON metni çok derin iç içe";
        case JsonSyntax::TrailingCharacters:
            return "JSON metninin sonunda fazladan karakter var";
        case JsonSyntax::TrailingComma:
            return "JSON metninde fazladan bir virgül var";
        case JsonSyntax::ExpectedIdent:
        case JsonSyntax::ExpectedValue:
        case JsonSyntax::ExpectedColon:
        case JsonSyntax::ExpectedCommaOrBracket:
        case JsonSyntax::ExpectedCommaOrBrace:
        case JsonSyntax::KeyMustBeString:
            // Slips of structure, such as a missing colon or an unquoted key, share the general
            // wording below.
            break;
    }
    return "JSON metni bozuk";
}

// " (satır L, sütun C)" of a refusal in a stored text; "" for one without a position.
std::string position_of(const JsonRefusal& refusal) {
    // JsonCursor fills in line and column only in ReadMode::Text. A refusal from a single
    // argument, read in ReadMode::Value, therefore adds nothing to the sentence.
    if (!refusal.line || !refusal.column) return {};
    return fmt::format(" (satır {}, sütun {})", *refusal.line, *refusal.column);
}

}  // namespace

std::string unreadable_payload_reason(const JsonRefusal& refusal) {
    // The syntax member is consulted only for a refusal of kind Syntax; the other kinds get the
    // general wording here.
    if (refusal.kind != JsonRefusal::Kind::Syntax)
        return std::string("JSON metni bozuk") + position_of(refusal);
    return std::string(syntax_reason(refusal.syntax)) + position_of(refusal);
}

namespace {

// What the member takes, in the seller's words; an integer of a small range names it.
std::string expected_kind(const JsonExpected& expected) {
    switch (expected.type) {
        case JsonType::Integer:
            // The order of the tests matters: once a negative minimum is ruled out, a maximum up
            // to 65535 is spelled out as a range. With 0 and 255 the text is "0 ile 255 arasında
            // bir tam sayı".
            if (expected.min < 0) return "bir tam sayı";
            if (expected.max <= 0xFFFF)
                return fmt::format("{} ile {} arasında bir tam sayı", expected.min, expected.max);
            return "sıfır ya da pozitif bir tam sayı";
        case JsonType::Float:
            return "bir sayı";
        case JsonType::String:
            return "bir metin";
        case JsonType::Boolean:
            return "true ya da false";
        case JsonType::Sequence:
            return "bir liste";
        case JsonType::Object:
            return "bir nesne";
        case JsonType::Null:
            break;
    }
    return "geçerli bir değer";
}

// What was given, by kind only: a value may be a secret, so none is repeated.
std::string_view given_kind(JsonType given) {
    switch (given) {
        case JsonType::Null:
            return "boş değer (null)";
        case JsonType::Boolean:
            return "true/false";
        case JsonType::String:
            return "metin";
        case JsonType::Integer:
            return "tam sayı";
        case JsonType::Float:
            return "ondalık sayı";
        case JsonType::Sequence:
            return "liste";
        case JsonType::Object:
            return "nesne";
    }
    return "başka bir değer";
}

// "`f` alanı", "`f` alanının", "`f` alanında"; for the whole text "JSON metni", ...
std::string named(std::string_view name, std::string_view ending) {
    // The Turkish endings follow the vowels of the noun: "alanı" takes "nın" and "nda", while
    // "metni" takes "nin" and "nde". Callers pass the form for "alanı", and it is translated here
    // when there is no name; an ending other than "" and "nın" becomes "nde".
    if (name.empty()) return fmt::format("JSON metni{}", ending == "" ? "" : ending == "nın" ? "nin" : "nde");
    return fmt::format("`{}` alanı{}", name, ending);
}

// The record reader's refusal of the member at `field` ("" for the whole text), in
// Turkish, naming the field.
std::string reading_refusal(const std::string& field, const JsonRefusal& refusal) {
    // Missing and repeated members are named in the refusal, not in the path, so the name is
    // joined to the path of the enclosing object: "request" and "limit" give "request.limit". At
    // the top level no dot is added.
    const auto member = [&](std::string_view name) {
        return field.empty() ? std::string(name) : field + "." + std::string(name);
    };
    const std::string at = position_of(refusal);
    switch (refusal.kind) {
        case JsonRefusal::Kind::MissingField:
            return fmt::format("{} eksik{}", named(member(refusal.member), ""), at);
        case JsonRefusal::Kind::DuplicateField:
            return fmt::format("{} iki kez verilmiş{}", named(member(refusal.member), ""), at);
        case JsonRefusal::Kind::InvalidType:
            return fmt::format("{} {} olmalı, {} geldi{}", named(field, ""), expected_kind(refusal.expected),
                               given_kind(refusal.given), at);
        case JsonRefusal::Kind::InvalidValue:
            return fmt::format("{} değeri sınır dışı: {} olmalı{}", named(field, "nın"),
                               expected_kind(refusal.expected), at);
        case JsonRefusal::Kind::TooManyElements:
            return fmt::format("{} gereğinden fazla değer var{}", named(field, "nda"), at);
        case JsonRefusal::Kind::TooFewElements:
            return fmt::format("{} değerler eksik: bir nesne ya da alanlarının tam listesi olmalı{}",
                               named(field, "nda"), at);
        case JsonRefusal::Kind::Syntax:
            break;
    }
    // Such a number is well formed but too large, so the message can name the field instead of
    // calling the text unreadable.
    if (refusal.syntax == JsonSyntax::NumberOutOfRange) {
        return fmt::format("{} sınır dışı bir sayı var{}", named(field, "nda"), at);
    }
    // Without a field the prefix would only say "JSON metni" twice. Both returns leave out `at`,
    // because unreadable_payload_reason already appends the position.
    if (field.empty()) return unreadable_payload_reason(refusal);
    return fmt::format("{} okunamadı: {}", named(field, ""), unreadable_payload_reason(refusal));
}

std::string bytes_refusal(std::string_view key) {
    return fmt::format("`{}` bilgisi JSON olarak gelmeli, ham veri (bytes) olarak geldi", key);
}

}  // namespace

// Never throws for unreadable JSON: the refusal is stored and find throws it at the first lookup.
// The steps depend on their order, since the NUL scan and the object scan both rely on text that
// has been validated.
CommandArgs::CommandArgs(std::string command, CommandPayload payload)
    : command_(std::move(command)), payload_(std::move(payload)) {
    // Raw bytes are not parsed, so there are no members and no parse error; required_value and
    // optional_value must test for bytes themselves.
    if (payload_.is_bytes()) return;
    const std::string& text = payload_.data();
    try {
        detail::validate_json(text);
    } catch (const JsonReadError& e) {
        parse_error_ = e.refusal();
        return;
    }
    nul_escapes_ = nul_escapes(text);
    detail::JsonCursor cursor(text, detail::ReadMode::Value);
    // Valid JSON that is an array or a scalar leaves members_ empty, so a required key is then
    // reported as missing.
    if (cursor.peek_value() != '{') return;
    for (auto& entry : cursor.scan_object()) {
        // scan_object gives only where each value starts. A second cursor skips the value to find
        // its end, and the difference is the length.
        detail::JsonCursor value(text, detail::ReadMode::Value);
        value.seek(entry.value_pos);
        value.skip_value();
        // scan_object returns unique keys in ascending order, and appending them unchanged keeps
        // members_ fit for the binary search in find. Offsets are stored rather than views, so
        // they stay right when the object and its payload are copied or moved.
        members_.push_back({std::move(entry.key), entry.value_pos, value.pos() - entry.value_pos});
    }
}

std::string json_reading_refusal(const JsonReadError& e) { return reading_refusal(e.path(), e.refusal()); }

// The key is not used here, so the reason must name the field itself. The closing full stop is
// added here, and reasons are passed without one.
void CommandArgs::fail(std::string_view, std::string_view reason) const {
    throw Error(fmt::format("`{}` komutunun bilgileri geçersiz: {}.", command_, reason));
}

void CommandArgs::fail_reading(std::string_view key, const JsonReadError& e) const {
    std::string field(key);
    // The reader's path is relative to the argument. A path "items[2].price" under "request"
    // becomes "request.items[2].price", while "[2].price" is joined without a dot.
    if (const std::string path = e.path(); !path.empty()) field += (path.front() == '[' ? "" : ".") + path;
    fail(key, reading_refusal(field, e.refusal()));
}

// Returns a view into payload_, valid only as long as this object and its payload are unchanged. A
// null value is returned as the text null; telling it from an absent key is left to the callers.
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
    // Must come before find, which would see no members for a bytes payload and lead to a report
    // of a missing field.
    if (payload_.is_bytes()) fail(key, bytes_refusal(key));
    auto value = find(key);
    // fail does not return, so the dereference below is reached only with a value. A null counts
    // as present and goes on to the typed reading.
    if (!value) fail(key, fmt::format("`{}` bilgisi eksik", key));
    return *value;
}

std::optional<std::string_view> CommandArgs::optional_value(std::string_view key) const {
    // Without this test a bytes payload would pass silently as an absent argument.
    if (payload_.is_bytes()) fail(key, bytes_refusal(key));
    auto value = find(key);
    // The span has no surrounding whitespace, so an exact comparison finds a JSON null. The JSON
    // string "null" keeps its quotes in the span and is not mistaken for it.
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
