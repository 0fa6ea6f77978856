#pragma once
// The text of the error a call throws, so a test compares a refusal with its exact text.

#include <string>
#include <utility>

#include "platform/error.hpp"

namespace velmora::testing {

//! What `error_of` answers when the call throws nothing.
inline constexpr const char* kNoError = "<no error>";

//! The text of the `velmora::Error` that `call` throws, or `kNoError` when it returns.
//! Any other exception passes through and fails the test.
template <typename Call>
std::string error_of(Call&& call) {
    try {
        std::forward<Call>(call)();
    } catch (const Error& e) {
        return e.what();
    }
    return kNoError;
}

}  // namespace velmora::testing
