#include <chrono>
#include <new>
#include <string>
#include <thread>

#include "core/database/connection_settings.hpp"
#include "core/database/pool_internals.hpp"
#include "platform/clock.hpp"
#include "platform/hash.hpp"
#include "platform/text.hpp"
#include "platform/time_text.hpp"
#include "platform/turkish_order.hpp"

namespace velmora::db {

// Reads go through a memory map of the database file (up to 2 GiB, the most this
// SQLite takes): its pages are the system's file cache, shared by every connection of
// every pool and process and given back under memory pressure, so a page one connection
// read costs the next no copy and no system call. A catalogue whose rows months of
// imports have scattered over the file needs that for its newest page: the readiness
// page of 2,000 of 1,000,000 products took 282 ms with the default 2 MiB cache, 31 ms
// with the map, and 728 ms with a 16 MiB private cache (which such a page still
// overflows), all at a load of 40-49 on 8 cores. The mapped pages a process touched count
// in its resident size, but as shared file cache, not private memory. The private cache
// stays small (8 MiB per connection, 32 MiB for a pool of four; the registry's database
// is tiny): it holds the pages read from the write-ahead log, which the map does not.
const char* const kConnectionCachePragmas = "PRAGMA mmap_size = 2147418112; PRAGMA cache_size = -8192;";

namespace detail {
namespace {

// `velmora_fold(text)`: the text's Turkish folding (text::fold_turkish), so that SQL
// (a migration's backfill of a folded search column) folds as the writers do. NULL stays NULL.
void fold_function(sqlite3_context* context, int, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const std::string folded =
        text::fold_turkish(std::string_view(bytes, static_cast<std::size_t>(sqlite3_value_bytes(values[0]))));
    sqlite3_result_text(context, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// `velmora_sha256(text)`: the hex SHA-256 of the text's bytes (hash::sha256_hex), so that a
// migration re-takes a stored fingerprint as the writers take it. NULL stays NULL.
void sha256_function(sqlite3_context* context, int, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const std::string digest =
        hash::sha256_hex(std::string_view(bytes, static_cast<std::size_t>(sqlite3_value_bytes(values[0]))));
    sqlite3_result_text(context, digest.data(), static_cast<int>(digest.size()), SQLITE_TRANSIENT);
}

// `velmora_order_time(text)`: the RFC 3339 UTC form of an order time in any form the
// import reads (time_text::read_time), NULL for NULL and for a text no form reads; so a
// migration brings stored times to what the import writes.
void order_time_function(sqlite3_context* context, int, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const auto time = time_text::read_time(
        std::string_view(bytes, static_cast<std::size_t>(sqlite3_value_bytes(values[0]))));
    if (!time) {
        sqlite3_result_null(context);
        return;
    }
    const std::string stamp = clock::format_rfc3339(*time);
    sqlite3_result_text(context, stamp.data(), static_cast<int>(stamp.size()), SQLITE_TRANSIENT);
}

// `velmora_search_deferred(kind, id)`: 1 when the connection defers its search rows to
// their writer inside an open transaction, after recording the product's or variant's id;
// else 0, and the search triggers index the row at once. Never defers outside a
// transaction: there each statement commits on its own.
void search_deferred_function(sqlite3_context* context, int, sqlite3_value** values) {
    auto& rows = *static_cast<DeferredSearchRows*>(sqlite3_user_data(context));
    if (!rows.deferring || sqlite3_get_autocommit(sqlite3_context_db_handle(context)) != 0) {
        sqlite3_result_int(context, 0);
        return;
    }
    const auto* kind = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const std::string_view which = kind != nullptr ? kind : "";
    const std::int64_t id = sqlite3_value_int64(values[1]);
    try {
        if (which == "product") {
            rows.products.push_back(id);
        } else if (which == "variant") {
            rows.variants.push_back(id);
        } else {
            sqlite3_result_int(context, 0);
            return;
        }
    } catch (const std::bad_alloc&) {
        sqlite3_result_error_nomem(context);
        return;
    }
    sqlite3_result_int(context, 1);
}

// `COLLATE turkish`: names in Turkish alphabetical order.
int turkish_collation(void*, int left_size, const void* left, int right_size, const void* right) {
    try {
        return text::compare_turkish(std::string_view(static_cast<const char*>(left), left_size),
                                     std::string_view(static_cast<const char*>(right), right_size));
    } catch (...) {
        // no collator: byte order rather than an exception through the engine
        return std::string_view(static_cast<const char*>(left), left_size)
            .compare(std::string_view(static_cast<const char*>(right), right_size));
    }
}

}  // namespace

std::unique_ptr<RawConnection> open_connection(const PoolState& state, bool query_only) {
    configure_sqlite_engine();
    auto raw = std::make_unique<RawConnection>();
    raw->cache_capacity = state.options.statement_cache_capacity;
    const std::string name = state.path.string();
    const int rc = sqlite3_open_v2(name.c_str(), &raw->db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string message = raw->db != nullptr ? sqlite3_errmsg(raw->db) : sqlite3_errstr(rc);
        throw DriverError::from_sqlite(raw->db != nullptr ? sqlite3_extended_errcode(raw->db) : rc, message);
    }
    sqlite3_extended_result_codes(raw->db, 1);
    sqlite3_busy_timeout(raw->db, static_cast<int>(state.options.busy_timeout.count()));
    // Two connections switching one new file to WAL at once: the engine answers
    // SQLITE_BUSY at once instead of waiting (its deadlock rule), so the switch is retried
    // within the busy time-out.
    const auto give_up = SteadyClock::now() + state.options.busy_timeout;
    while (sqlite3_exec(raw->db, R"sql(PRAGMA journal_mode = WAL;)sql", nullptr, nullptr, nullptr) !=
           SQLITE_OK) {
        if ((sqlite3_extended_errcode(raw->db) & 0xff) != SQLITE_BUSY || SteadyClock::now() >= give_up)
            raw->fail();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    raw->exec(R"sql(PRAGMA foreign_keys = ON; PRAGMA synchronous = NORMAL;)sql");
    raw->exec(kConnectionCachePragmas);
    if (sqlite3_create_function_v2(raw->db, "velmora_fold", 1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   fold_function, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(raw->db, "velmora_order_time", 1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   order_time_function, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(raw->db, "velmora_sha256", 1,
                                   SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                   sha256_function, nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_create_function_v2(raw->db, "velmora_search_deferred", 2, SQLITE_UTF8 | SQLITE_INNOCUOUS,
                                   &raw->deferred_search, search_deferred_function, nullptr, nullptr,
                                   nullptr) != SQLITE_OK)
        raw->fail();
    if (sqlite3_create_collation_v2(raw->db, text::kTurkishCollation, SQLITE_UTF8, nullptr, turkish_collation,
                                    nullptr) != SQLITE_OK)
        raw->fail();
    if (query_only) {
        raw->exec(R"sql(PRAGMA query_only = ON;)sql");
        raw->query_only = true;
    }
    raw->created = state.now();
    raw->idle_since = raw->created;
    return raw;
}

// The test of an idle connection before it is handed out: not left inside a
// transaction, or brought back out of one.
bool healthy(RawConnection& raw) {
    raw.deferred_search = {};
    if (sqlite3_get_autocommit(raw.db) != 0) return true;
    sqlite3_exec(raw.db, R"sql(ROLLBACK)sql", nullptr, nullptr, nullptr);
    return sqlite3_get_autocommit(raw.db) != 0;
}

}  // namespace detail
}  // namespace velmora::db
