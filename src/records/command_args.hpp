#pragma once
// The arguments of one command call, parsed once, and the readers a command entry uses
// for them. Every refusal throws velmora::Error with the argument-error text
// "`<command>` komutunun bilgileri geçersiz: <reason>.", the reason in Turkish naming the
// field ("`request.items[2].price` alanı bir tam sayı olmalı, metin geldi"), so the body
// never runs. A value is never repeated in it (it may be a secret).
//
//   velmora::CommandArgs args("check_product_readiness", payload);
//   auto request = args.request<CheckProductReadinessRequest>();   // key `request`
//   std::int64_t product_id = args.i64("productId");
//   std::optional<std::int64_t> limit = args.optional_i64("limit");
//
// Arguments are read in the command's order; the first refusal ends the command.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/json_reader.hpp"
#include "records/record.hpp"

namespace velmora {

//! The JSON reader's refusal of a text it could not read, in the seller's words: what was
//! wrong, and where in a stored text ("satır 1, sütun 12").
std::string unreadable_payload_reason(const JsonRefusal& refusal);

//! The record reader's refusal of a stored or nested JSON text in Turkish, naming the
//! member by its path ("`items[2].price` alanı bir tam sayı olmalı, metin geldi"); no value
//! found in the text is repeated.
std::string json_reading_refusal(const JsonReadError& e);

//! A command call's payload as the shell delivered it: JSON text or raw bytes.
class CommandPayload {
public:
    static CommandPayload json(std::string text) { return CommandPayload(std::move(text), false); }
    static CommandPayload bytes(std::string raw) { return CommandPayload(std::move(raw), true); }

    bool is_bytes() const { return is_bytes_; }
    const std::string& data() const { return data_; }

private:
    CommandPayload(std::string data, bool is_bytes) : data_(std::move(data)), is_bytes_(is_bytes) {}
    std::string data_;
    bool is_bytes_;
};

//! The parsed arguments object of one call. A payload that is not an object has no keys;
//! a repeated key holds its later value.
class CommandArgs {
public:
    //! Why an argument with a NUL character in one of its texts is refused.
    static constexpr std::string_view kNulRefusal = "Metinler NUL karakteri (\\u0000) içeremez.";

    CommandArgs(std::string command, CommandPayload payload);

    const std::string& command() const { return command_; }

    //! The record under `request`; required (null is refused by the record's reading).
    template <Record R>
    R request() const {
        return read_as<R>(kRequestKey, required_value(kRequestKey));
    }

    //! The record under `request`, or none when the key is absent or null.
    template <Record R>
    std::optional<R> optional_request() const {
        auto value = optional_value(kRequestKey);
        if (!value) return std::nullopt;
        return read_as<R>(kRequestKey, *value);
    }

    //! A required signed 64-bit integer argument (`productId`, `limit`, ...).
    std::int64_t i64(std::string_view key) const;
    //! An optional integer argument: absent or null is none.
    std::optional<std::int64_t> optional_i64(std::string_view key) const;
    //! An optional boolean argument: absent or null is none.
    std::optional<bool> optional_bool(std::string_view key) const;
    //! A required text argument, unchanged.
    std::string text(std::string_view key) const;
    //! An optional text argument: absent or null is none.
    std::optional<std::string> optional_text(std::string_view key) const;

private:
    static constexpr std::string_view kRequestKey = "request";

    struct Member {
        std::string key;
        std::size_t offset;
        std::size_t length;
    };

    //! The value text under `key`; refuses a bytes payload and a missing key.
    std::string_view required_value(std::string_view key) const;
    //! The value text under `key`, none when absent or null; refuses a bytes payload.
    std::optional<std::string_view> optional_value(std::string_view key) const;
    std::optional<std::string_view> find(std::string_view key) const;
    [[noreturn]] void fail(std::string_view key, std::string_view reason) const;
    //! The record reader's refusal of `key`'s value, in Turkish, naming the field.
    [[noreturn]] void fail_reading(std::string_view key, const JsonReadError& e) const;

    template <typename T>
    T read_as(std::string_view key, std::string_view value) const {
        try {
            detail::JsonCursor cursor(value, detail::ReadMode::Value);
            T out{};
            detail::read_value(cursor, out);
            return out;
        } catch (const JsonReadError& e) {
            fail_reading(key, e);
        }
    }

    std::string command_;
    CommandPayload payload_;
    std::optional<JsonRefusal> parse_error_;
    std::vector<Member> members_;           // ascending keys
    std::vector<std::size_t> nul_escapes_;  // ascending offsets of "\u0000" in strings
};

}  // namespace velmora
