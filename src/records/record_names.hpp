#pragma once
// The texts by which reading errors name a record: "struct SaveFieldMappingItem" and
// "struct SaveFieldMappingItem with 5 elements" ("with 1 element" for one field).

#include <string>

#include "records/record.hpp"

namespace velmora {

//! "struct <name>": what a value of the wrong kind was expected to be.
template <Record T>
std::string struct_expected() {
    return "struct " + std::string(record_name<T>());
}

//! "struct <name> with <N> elements": what a too-short array form was expected to be.
template <Record T>
std::string array_expected() {
    constexpr std::size_t n = record_field_count<T>;
    return struct_expected<T>() + " with " + std::to_string(n) + (n == 1 ? " element" : " elements");
}

}  // namespace velmora
