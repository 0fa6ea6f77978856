#pragma once
// The member names of a JSON object, space-separated in the order the object holds them.

#include <nlohmann/json.hpp>
#include <string>

namespace velmora::testing {

inline std::string key_names(const nlohmann::json& object) {
    std::string names;
    for (const auto& [key, value] : object.items()) names += (names.empty() ? "" : " ") + key;
    return names;
}

}  // namespace velmora::testing
