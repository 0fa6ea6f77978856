#include "core/profiles/profile_rules.hpp"

#include <fmt/format.h>

#include <array>
#include <chrono>
#include <system_error>

#include "core/text_bounds.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora {

namespace {

constexpr std::array<std::string_view, 10> kThemeKeys = {
    "default", "emerald", "indigo", "rose", "amber", "slate", "cyan", "forest", "graphite", "violet"};

// A code is a folder name: the base, a suffix "-2" ... "-1000" and even the database's
// own file name ("quorrin.sqlite-wal") together stay well under NAME_MAX (255 bytes).
constexpr std::size_t kMaxProfileCodeBaseLength = 200;
constexpr int kMaxProfileCodeSuffix = 1000;

bool is_ascii_alnum(char32_t c) {
    return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9');
}

}  // namespace

std::string validate_profile_name(std::string_view name) {
    const std::string_view trimmed = text::trim(name);
    if (trimmed.empty()) throw Error("Profil adı zorunlu.");
    text_bounds::require_at_most(trimmed, "Profil adı", text_bounds::kName);
    return std::string(trimmed);
}

std::string normalize_catalog_scope(const std::optional<std::string>& scope) {
    const std::string_view trimmed = text::trim(scope ? std::string_view(*scope) : kScopePrivate);
    if (trimmed == kScopeMainCatalog) return std::string(kScopeMainCatalog);
    if (trimmed == kScopePrivate || trimmed.empty()) return std::string(kScopePrivate);
    throw Error("Ürün havuzu modu geçersiz. Kendi ürün havuzu veya ana katalogdan kullan seçilmeli.");
}

std::string normalize_theme_key(std::string_view key) {
    std::string lowered(text::trim(key));
    for (char& c : lowered) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    for (std::string_view theme : kThemeKeys) {
        if (lowered == theme) return lowered;
    }
    throw Error("Seçilen profil teması desteklenmiyor.");
}

std::string profile_code_from_name(std::string_view name) {
    // Turkish folding first: plain lower-casing turns "İ" into "i" + U+0307, which would
    // become a "-". Codes made before stay as they are; only new codes change.
    const std::string folded = text::fold_turkish(name);
    std::string slug;
    std::size_t pos = 0;
    while (pos < folded.size()) {
        const char32_t c = text::next_code_point(folded, pos);
        if (is_ascii_alnum(c)) {
            slug.push_back(static_cast<char>(c));
        } else if (slug.empty() || slug.back() != '-') {
            slug.push_back('-');
        }
    }
    const auto first = slug.find_first_not_of('-');
    if (first == std::string::npos) {
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(clock::now().time_since_epoch()).count();
        return fmt::format("profil-{}", seconds);
    }
    const auto last = slug.find_last_not_of('-');
    return slug.substr(first, last - first + 1);
}

std::string unique_profile_code(const db::Pool& registry, const std::string& base,
                                const std::filesystem::path& profiles_dir) {
    // The slug is ASCII, so any byte is a character boundary; a cut never ends in '-'.
    std::string stem = base.substr(0, kMaxProfileCodeBaseLength);
    while (stem.size() > 1 && stem.back() == '-') stem.pop_back();
    for (int counter = 1; counter <= kMaxProfileCodeSuffix; ++counter) {
        const std::string candidate = counter == 1 ? stem : fmt::format("{}-{}", stem, counter);
        const bool in_registry =
            registry.query_int64(R"sql(SELECT COUNT(*) FROM profiles WHERE code = ?)sql", candidate) != 0;
        // A folder left without a row (a failed creation or removal) is never adopted.
        std::error_code error;
        const auto status = std::filesystem::symlink_status(profiles_dir / candidate, error);
        if (error && status.type() != std::filesystem::file_type::not_found) {
            throw Error("Profil klasörü denetlenemedi: " + error.message());
        }
        if (!in_registry && !std::filesystem::exists(status)) return candidate;
    }
    throw Error("Bu ad için boş bir profil kodu bulunamadı. Profile başka bir ad verin.");
}

}  // namespace velmora
