/*
 * Writes a finite double as the shortest text that reads back the same. std::to_chars finds the
 * digits in scientific form, which are then split into a bare digit string and a decimal exponent.
 * Both output shapes are rebuilt from that pair without any further rounding.
 */
#include "records/number_format.hpp"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace velmora::detail {

std::string format_shortest(double value, ExponentSign sign) {
    std::string out;
    // The sign bit is tested because -0.0 < 0 is false and negative zero must still give "-0.0".
    if (std::signbit(value)) out.push_back('-');
    double magnitude = std::fabs(value);
    if (magnitude == 0.0) return out + "0.0";

    // Shortest scientific form: d[.ddd]e±XX.
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::scientific);
    std::string_view sci(buf, static_cast<std::size_t>(res.ptr - buf));
    std::size_t e_pos = sci.find('e');
    std::string digits;
    for (char ch : sci.substr(0, e_pos))
        if (ch != '.') digits.push_back(ch);
    // atoi takes the sign and the zero padding, so "-07" becomes -7.
    int exponent = std::atoi(std::string(sci.substr(e_pos + 1)).c_str());
    int length = static_cast<int>(digits.size());

    if (exponent >= -5 && exponent <= 15) {
        int point = exponent + 1;  // digits before the decimal point
        // 0.00125 has digits "125" and exponent -3, so point is -2 and two zeros follow "0.".
        if (point <= 0) {
            out += "0.";
            out.append(static_cast<std::size_t>(-point), '0');
            out += digits;
        } else if (point >= length) {
            out += digits;
            out.append(static_cast<std::size_t>(point - length), '0');
            out += ".0";
        } else {
            // 12.5 has digits "125" and point 2: "12", the point, then "5".
            out.append(digits, 0, static_cast<std::size_t>(point));
            out.push_back('.');
            out.append(digits, static_cast<std::size_t>(point));
        }
        return out;
    }
    out.push_back(digits[0]);
    if (length > 1) {
        out.push_back('.');
        out.append(digits, 1);
    }
    out.push_back('e');
    if (exponent < 0) {
        out.push_back('-');
    } else if (sign == ExponentSign::Always) {
        out.push_back('+');
    }
    // Printing the number again drops the padding: "e-07" ends as "e-7".
    out += std::to_string(std::abs(exponent));
    return out;
}

}  // namespace velmora::detail
