#pragma once
// The one error type of the system: its text is exactly what the user sees.

#include <stdexcept>
#include <string>

namespace velmora {

//! A business, validation or storage failure. `what()` is the text answered to the
//! interface unchanged; the command-task boundary turns it into an error answer.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace velmora
