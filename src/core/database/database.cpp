/*
 * Opens a profile's pool and runs its migrations before handing it out, closing the pool if they
 * fail. The mending variant then settles the work a crash left claimed, on tables already at the
 * current schema.
 */
#include "core/database/database.hpp"

#include "core/database/interrupted_runs.hpp"

namespace velmora::db {

Pool open_profile_database(const std::filesystem::path& path, const PoolOptions& options) {
    Pool pool;
    try {
        pool = connect_sqlite_pool(path, options);
    } catch (const Error& e) {
        throw DatabaseError::database(e);
    }
    // NewerSchemaError derives from Error, so its handler must come first; otherwise it would be
    // reported as a plain migration failure.
    try {
        run_profile_migrations(pool);
    } catch (const NewerSchemaError&) {
        pool.close();
        throw DatabaseError::newer_schema();
    } catch (const Error& e) {
        pool.close();
        throw DatabaseError::migration(e);
    }
    return pool;
}

Pool open_and_mend_profile_database(const std::filesystem::path& path) {
    Pool pool = open_profile_database(path);
    mend_interrupted_import_batches(pool);
    mend_interrupted_jobs(pool);
    mend_interrupted_invoice_claims(pool);
    return pool;
}

}  // namespace velmora::db
