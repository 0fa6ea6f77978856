/*
 * Reports the state of the active profile's database by asking SQLite for its journal mode and
 * counting suppliers.
 */
#include "commands/database.hpp"

namespace velmora {

DatabaseStatus database_status(AppState& state) {
    const db::Pool pool = state.active_pool();
    const std::filesystem::path path = state.active_database_path();
    std::string mode;
    {
        // The block ends the statement and its connection before the pool is used again for the
        // count.
        db::Connection connection = pool.acquire();
        db::Statement stmt = connection.prepare(R"sql(PRAGMA journal_mode)sql");
        if (!stmt.step()) throw Error(std::string(db::kNoRowText));
        mode = stmt.column_text(0);
    }
    const std::int64_t suppliers = pool.query_int64(R"sql(SELECT COUNT(*) FROM suppliers)sql");
    return DatabaseStatus{"sqlite", mode, "ready", path_display(path), path_display(state.app_db_path()),
                          suppliers};
}

}  // namespace velmora
