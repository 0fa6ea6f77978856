// Writes every native record's fields as JSON, for the interface's contract test
// (web/src/api/contract.test.ts): {"Record": [{"name", "type", "nullable", "absent"}]}.
// `type` is "number", "string", "boolean", "any" (a free JSON value) or a record's name,
// with "[]" per list level ("(string|null)[]" for a list that holds nulls); `nullable`
// when null reads and writes as none (std::optional), `absent` when the field may be left
// out of a request (std::optional, Defaulted).

#include <cstdint>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "record_list.inc"
#include "records/record.hpp"

namespace velmora::contract {
namespace {

template <typename T>
struct IsVector : std::false_type {};
template <typename T>
struct IsVector<std::vector<T>> : std::true_type {};
template <typename T>
struct IsOptional : std::false_type {};
template <typename T>
struct IsOptional<std::optional<T>> : std::true_type {};

template <typename T>
std::string type_name() {
    if constexpr (std::is_same_v<T, bool>) {
        return "boolean";
    } else if constexpr (std::is_arithmetic_v<T>) {
        return "number";
    } else if constexpr (std::is_same_v<T, std::string>) {
        return "string";
    } else if constexpr (std::is_same_v<T, nlohmann::json>) {
        return "any";
    } else if constexpr (IsVector<T>::value) {
        const std::string element = type_name<typename T::value_type>();
        return (element.find('|') == std::string::npos ? element : "(" + element + ")") + "[]";
    } else if constexpr (IsOptional<T>::value) {
        // A null inside a list: named as its element, the list element's nullness aside.
        return type_name<typename T::value_type>() + "|null";
    } else if constexpr (Record<T>) {
        return std::string(record_name<T>());
    } else {
        static_assert(sizeof(T) == 0, "a member kind the schema does not name");
    }
}

template <typename M>
nlohmann::json field(std::string_view name) {
    nlohmann::json out;
    out["name"] = name;
    bool nullable = false;
    bool absent = false;
    if constexpr (is_defaulted_v<M>) {
        absent = true;
        using V = decltype(M::value);
        if constexpr (IsOptional<V>::value) {
            nullable = true;
            out["type"] = type_name<typename V::value_type>();
        } else {
            out["type"] = type_name<V>();
        }
    } else if constexpr (IsOptional<M>::value) {
        nullable = absent = true;
        out["type"] = type_name<typename M::value_type>();
    } else {
        out["type"] = type_name<M>();
    }
    out["nullable"] = nullable;
    out["absent"] = absent;
    return out;
}

template <Record R>
void add(nlohmann::json& schema) {
    nlohmann::json fields = nlohmann::json::array();
    boost::mp11::mp_for_each<record_members<R>>([&](auto member) {
        using M = std::remove_cvref_t<decltype(std::declval<R&>().*member.pointer)>;
        fields.push_back(field<M>(member.name));
    });
    schema[std::string(record_name<R>())] = std::move(fields);
}

}  // namespace
}  // namespace velmora::contract

int main() {
    VELMORA_SCHEMA_NAMESPACES
    nlohmann::json schema = nlohmann::json::object();
#define VELMORA_SCHEMA_RECORD(R) velmora::contract::add<R>(schema);
    VELMORA_SCHEMA_RECORDS
#undef VELMORA_SCHEMA_RECORD
    std::cout << schema.dump(1) << '\n';
    return 0;
}
