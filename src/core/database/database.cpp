#include "core/database/database.hpp"

namespace velmora::db {

Pool open_profile_database(const std::filesystem::path& path, const PoolOptions& options) {
    Pool pool;
    try {
        pool = connect_sqlite_pool(path, options);
    } catch (const Error& e) {
        throw DatabaseError::database(e);
    }
    try {
        run_profile_migrations(pool);
    } catch (const Error& e) {
        pool.close();
        throw DatabaseError::migration(e);
    }
    return pool;
}

}  // namespace velmora::db
