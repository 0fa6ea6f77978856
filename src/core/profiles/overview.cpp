#include "core/profiles/overview.hpp"

#include <system_error>

#include "core/database/migrations.hpp"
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

void fill_counts(ProfileRecord& profile, const std::filesystem::path& profiles_dir) {
    std::filesystem::path path;
    try {
        path = profile_database_path(profiles_dir, profile.code);
    } catch (const std::exception&) {
        return;
    }
    // The answer names the file in use; the row keeps where it was made.
    profile.database_path = path_display(path);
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

// The database at `path`, opened without creating it; none when it cannot be.
struct RawDatabase {
    sqlite3* handle = nullptr;
    std::string problem;
    explicit RawDatabase(const std::filesystem::path& path) {
        if (sqlite3_open_v2(path.c_str(), &handle, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
            problem = handle ? sqlite3_errmsg(handle) : "açılamadı";
            return;
        }
        sqlite3_busy_timeout(handle, 5000);
        // The header and the schema are read here: a file that is no database fails now.
        if (sqlite3_exec(handle, "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
            SQLITE_OK)
            problem = sqlite3_errmsg(handle);
    }
    ~RawDatabase() { sqlite3_close_v2(handle); }
    RawDatabase(const RawDatabase&) = delete;
    RawDatabase& operator=(const RawDatabase&) = delete;

    std::optional<std::int64_t> count(const char* sql) const {
        sqlite3_stmt* stmt = nullptr;
        std::optional<std::int64_t> out;
        if (sqlite3_prepare_v2(handle, sql, -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            out = sqlite3_column_int64(stmt, 0);
        sqlite3_finalize(stmt);
        return out;
    }
};

bool file_exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::exists(std::filesystem::status(path, error)) && !error;
}

}  // namespace

std::optional<std::int64_t> count_profile_products(const std::filesystem::path& database) {
    if (!file_exists(database)) return std::nullopt;
    const RawDatabase raw(database);
    if (!raw.problem.empty()) return std::nullopt;
    if (auto counted =
            raw.count(R"sql(SELECT COALESCE(SUM(product_count), 0) FROM xml_source_product_counts)sql"))
        return counted;
    return raw.count(R"sql(SELECT COUNT(*) FROM products)sql");
}

std::optional<std::string> database_file_problem(const std::filesystem::path& database) {
    if (!file_exists(database)) return std::nullopt;
    const RawDatabase raw(database);
    if (raw.problem.empty()) return std::nullopt;
    return raw.problem;
}

bool is_newer_profile_database(const std::filesystem::path& database) {
    if (!file_exists(database)) return false;
    const RawDatabase raw(database);
    if (!raw.problem.empty()) return false;
    const auto newest = raw.count(R"sql(SELECT MAX(version) FROM schema_migrations)sql");
    const auto& known = db::profile_migrations();
    return newest && !known.empty() && *newest > known.back().version;
}

ProfilesOverview build_profiles_overview(const db::Pool& registry, const std::filesystem::path& profiles_dir,
                                         const std::filesystem::path& active_database_path) {
    ProfilesOverview overview;
    overview.profiles = load_profiles(registry);
    for (ProfileRecord& profile : overview.profiles) fill_counts(profile, profiles_dir);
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
