#pragma once
// Counts every statement run (each first step after a reset, trigger programs included) on
// the connections opened after install_statement_counter(): an auto extension puts a
// statement trace on each new connection.

#include <sqlite3.h>

#include <atomic>
#include <cstdint>

#include "core/database/connection.hpp"

namespace velmora::bench {

inline std::atomic<std::uint64_t> g_statements{0};

inline int count_statement(unsigned, void*, void*, void*) {
    g_statements.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

inline int trace_connection(sqlite3* db, const char**, const struct sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, count_statement, nullptr);
    return SQLITE_OK;
}

//! Call before the first connection opens.
inline void install_statement_counter() {
    db::configure_sqlite_engine();  // registering the extension starts the engine
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(trace_connection));
}

//! The statements counted since the last take.
inline std::uint64_t take_statements() { return g_statements.exchange(0); }

}  // namespace velmora::bench
