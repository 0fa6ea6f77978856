#include "platform/hash.hpp"

#include <openssl/evp.h>

#include <stdexcept>

namespace velmora::hash {
namespace {

// The algorithm fetched once for the process, and one context per thread reused from
// digest to digest: an import hashes every item and row, and fetching the algorithm and
// allocating a context for each was a visible share of its time.
const EVP_MD* fetched(const char* name) {
    EVP_MD* md = EVP_MD_fetch(nullptr, name, nullptr);
    if (!md) throw std::runtime_error("digest unavailable");
    return md;  // kept for the process
}

struct DigestContext {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    ~DigestContext() { EVP_MD_CTX_free(ctx); }
};

template <std::size_t N>
std::array<std::uint8_t, N> digest(const EVP_MD* md, std::string_view bytes) {
    thread_local DigestContext context;
    std::array<std::uint8_t, N> out{};
    unsigned int size = 0;
    if (!context.ctx || EVP_DigestInit_ex(context.ctx, md, nullptr) != 1 ||
        EVP_DigestUpdate(context.ctx, bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(context.ctx, out.data(), &size) != 1 || size != N)
        throw std::runtime_error("digest failed");
    return out;
}

}  // namespace

std::array<std::uint8_t, 32> sha256(std::string_view bytes) {
    static const EVP_MD* const md = fetched("SHA256");
    return digest<32>(md, bytes);
}
std::array<std::uint8_t, 48> sha384(std::string_view bytes) {
    static const EVP_MD* const md = fetched("SHA384");
    return digest<48>(md, bytes);
}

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
