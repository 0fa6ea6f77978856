#include "platform/hash.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace velmora::hash {
namespace {

template <std::size_t N>
std::array<std::uint8_t, N> digest(const EVP_MD* md, std::string_view bytes) {
    std::array<std::uint8_t, N> out{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &size, md, nullptr) != 1 || size != N)
        throw std::runtime_error("digest failed");
    return out;
}

}  // namespace

std::array<std::uint8_t, 32> sha256(std::string_view bytes) { return digest<32>(EVP_sha256(), bytes); }
std::array<std::uint8_t, 48> sha384(std::string_view bytes) { return digest<48>(EVP_sha384(), bytes); }

std::string to_hex(const std::uint8_t* data, std::size_t size) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out(size * 2, '0');
    for (std::size_t i = 0; i < size; ++i) {
        out[2 * i] = kDigits[data[i] >> 4];
        out[2 * i + 1] = kDigits[data[i] & 0x0F];
    }
    return out;
}

std::string sha256_hex(std::string_view bytes) {
    const auto value = sha256(bytes);
    return to_hex(value.data(), value.size());
}

}  // namespace velmora::hash
