/*
 * Watches for two misuses of the pool: a thread asking for a second connection while it holds one,
 * and a blocking call made inside a write transaction. Open writes are noted per thread with the
 * place that opened them, and the installed hook consults that list before a blocking call. Each
 * misuse has its own switch: off, it is logged once per place; on, it is logged each time and
 * thrown as an error.
 */
#include "core/database/lease_check.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <iostream>
#include <mutex>
#include <set>
#include <source_location>
#include <utility>
#include <vector>

#include "core/database/pool_internals.hpp"
#include "platform/blocking_calls.hpp"

namespace velmora::db {

namespace {
// Atomic because the switches are process-wide: one thread may set them while others read.
std::atomic<bool> nested_leases_refused{false};
std::atomic<bool> blocking_calls_refused{false};
// A depth, not a flag, so scopes can nest: two guards make it 2, and when the inner one ends it is
// 1, still allowed.
thread_local int nested_leases_allowed = 0;

// A write transaction this thread holds now, and the code that opened it.
struct OpenWrite {
    const sqlite3* db;
    std::source_location where;
};
thread_local std::vector<OpenWrite> write_transactions;

// "src/core/x.cpp:12 (function)": the place in the source tree, without the folders the
// tree was built in (this file's own path says which).
std::string code_place(const std::source_location& where) {
    constexpr std::string_view kThisFile = "src/core/database/lease_check.cpp";
    const std::string_view own = std::source_location::current().file_name();
    // If this file was compiled as "/b/src/core/database/lease_check.cpp", the root is "/b/" and
    // "/b/src/core/x.cpp" prints as "src/core/x.cpp". With no match the root is empty and names
    // stay whole.
    const std::string_view root =
        own.ends_with(kThisFile) ? own.substr(0, own.size() - kThisFile.size()) : "";
    std::string_view file = where.file_name();
    if (file.starts_with(root)) file.remove_prefix(root.size());
    return fmt::format("{}:{} ({})", file, where.line(), where.function_name());
}

// Writes `line` about `where` once per place for the life of the process.
void log_once(const std::source_location& where, std::string_view line) {
    static std::mutex mutex;
    static std::set<std::pair<std::string, std::uint_least32_t>> logged;
    {
        std::lock_guard lock(mutex);
        // The key is the place alone, so a second message about the same line is dropped even if
        // its words differ.
        if (!logged.emplace(where.file_name(), where.line()).second) return;
    }
    std::cerr << "velmora: " << line << " " << code_place(where) << "\n";
}

void check_inside_write_transaction(const char* what) {
    if (write_transactions.empty()) return;
    // With several writes open on this thread, the most recently noted one is named.
    const std::source_location where = write_transactions.back().where;
    if (!blocking_calls_refused) {
        log_once(where, fmt::format("{} inside the write transaction opened at", what));
        return;
    }
    std::cerr << "velmora: " << what << " inside the write transaction opened at " << code_place(where)
              << "\n";
    throw Error(fmt::format("İç hata: bir yazma işlemi açıkken {} yapılmak istendi.", what));
}

// Every thread's HTTP requests and Secret Service calls are checked from the start.
const bool kBlockingCallsChecked = [] {
    // Runs while the program's globals are initialised, so logging needs no call to the switch
    // functions.
    blocking_calls::install(&check_inside_write_transaction);
    return true;
}();
}  // namespace

namespace detail {

bool nested_leases_allowed_here() { return nested_leases_allowed != 0; }

void check_second_lease(const std::source_location& where) {
    constexpr std::string_view kLine = "a thread that holds a connection asked the same pool for another at";
    if (!nested_leases_refused) {
        log_once(where, kLine);
        return;
    }
    std::cerr << "velmora: " << kLine << " " << code_place(where) << "\n";
    throw Error("İç hata: bir işlem veritabanı bağlantısı tutarken ikinci bir bağlantı istedi.");
}

void note_write_transaction(const sqlite3* db, const std::source_location& where) {
    write_transactions.push_back({db, where});
}

// Searches by connection instead of popping the last entry, so writes on different connections may
// end in any order. A connection not noted on this thread is ignored.
void forget_write_transaction(const sqlite3* db) {
    const auto found = std::find_if(write_transactions.begin(), write_transactions.end(),
                                    [db](const OpenWrite& open) { return open.db == db; });
    if (found != write_transactions.end()) write_transactions.erase(found);
}

}  // namespace detail

void refuse_nested_leases(bool on) { nested_leases_refused = on; }

void refuse_blocking_calls_in_write_transactions(bool on) {
    blocking_calls::install(&check_inside_write_transaction);
    blocking_calls_refused = on;
}

NestedLeasesAllowed::NestedLeasesAllowed() { ++nested_leases_allowed; }
NestedLeasesAllowed::~NestedLeasesAllowed() { --nested_leases_allowed; }

}  // namespace velmora::db
