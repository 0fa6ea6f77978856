#pragma once
// Input rules shared by the profile commands: the name check, the catalogue scope and
// theme key normalisation, and the profile code (a slug of the name, made unique).

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "core/database/connection.hpp"

namespace velmora {

inline constexpr std::string_view kScopePrivate = "private";
inline constexpr std::string_view kScopeMainCatalog = "main_catalog";

//! The trimmed name; throws "Profil adı zorunlu." when nothing is left.
std::string validate_profile_name(std::string_view name);

//! `private` or `main_catalog`; absent, null or blank is `private`.
std::string normalize_catalog_scope(const std::optional<std::string>& scope);

//! One of the ten theme keys, after trimming and ASCII lower-casing.
std::string normalize_theme_key(std::string_view key);

//! The slug of a validated name after Turkish folding ("Şık Butik İstanbul" gives
//! "sik-butik-istanbul"), or "profil-<unix seconds>" when the slug is empty.
std::string profile_code_from_name(std::string_view name);

//! The base code, or base-2, base-3, ...: the first one that no registry row holds and
//! that names no existing folder in `profiles_dir`.
std::string unique_profile_code(const db::Pool& registry, const std::string& base,
                                const std::filesystem::path& profiles_dir);

}  // namespace velmora
