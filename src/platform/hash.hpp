#pragma once
// SHA-256 and SHA-384 digests (OpenSSL libcrypto).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::hash {

std::array<std::uint8_t, 32> sha256(std::string_view bytes);
std::array<std::uint8_t, 48> sha384(std::string_view bytes);

//! Lower-case hexadecimal SHA-256 of the bytes.
std::string sha256_hex(std::string_view bytes);

std::string to_hex(const std::uint8_t* data, std::size_t size);

}  // namespace velmora::hash
