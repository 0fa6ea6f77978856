#include "core/profiles/overview.hpp"

#include <system_error>

#include "core/profiles/profile_queries.hpp"
#include "core/profiles/registry.hpp"

namespace velmora {

namespace {

constexpr const char* kActiveMarketplaceCount =
    R"sql(
        SELECT COUNT(DISTINCT m.code) FROM marketplace_accounts ma JOIN marketplaces m
        ON m.id = ma.marketplace_id WHERE ma.is_active = 1 AND m.is_active = 1
        AND ma.credentials_encrypted IS NOT NULL AND TRIM(ma.credentials_encrypted) != ''
    )sql";

// One count of the profile database, or 0 when it cannot be read.
std::int64_t count_or_zero(const db::Pool& pool, const char* sql) {
    try {
        return pool.query_int64(sql);
    } catch (const std::exception&) {
        return 0;
    }
}

// The products as the database's triggers keep them counted per source (every product has
// one), read at every start instead of counted over a catalogue of any size; a database
// of a profile not migrated since before those counts is counted over its products.
std::int64_t product_count(const db::Pool& pool) {
    try {
        return pool.query_int64(
            R"sql(SELECT COALESCE(SUM(product_count), 0) FROM xml_source_product_counts)sql");
    } catch (const std::exception&) {
        return count_or_zero(pool, R"sql(SELECT COUNT(*) FROM products)sql");
    }
}

void fill_counts(ProfileRecord& profile) {
    const std::filesystem::path path(profile.database_path);
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (error || !std::filesystem::exists(status)) return;  // never created by the overview
    db::Pool pool;
    try {
        pool = db::connect_sqlite_pool(path);
    } catch (const std::exception&) {
        return;
    }
    profile.product_count = product_count(pool);
    profile.active_marketplace_count = count_or_zero(pool, kActiveMarketplaceCount);
    pool.close();
}

}  // namespace

ProfilesOverview build_profiles_overview(const db::Pool& registry,
                                         const std::filesystem::path& active_database_path) {
    ProfilesOverview overview;
    overview.profiles = load_profiles(registry);
    for (ProfileRecord& profile : overview.profiles) fill_counts(profile);
    for (const ProfileRecord& profile : overview.profiles) {
        if (profile.is_active == 1) {
            overview.active_profile = profile;
            break;
        }
    }
    overview.active_profile_database_path = path_display(active_database_path);
    return overview;
}

}  // namespace velmora
