#pragma once
// Shortest round-trip texts of 64-bit floating-point numbers, in the two forms the
// system writes: JSON output and the "floating point `…`" text of reading errors.

#include <string>

namespace velmora::detail {

//! How the exponent of a number outside the plain range is written.
enum class ExponentSign { WhenNegative, Always };

//! Shortest digits that read back as the same finite value. Plain decimal for decimal
//! exponents -5 to 15 ("100.0", "0.00001", "1000000000000000.0"); otherwise
//! "1e16"/"1.25e-7" (WhenNegative) or "1e+16"/"1.25e-7" (Always). Zero is "0.0",
//! negative zero "-0.0".
std::string format_shortest(double value, ExponentSign sign);

}  // namespace velmora::detail
