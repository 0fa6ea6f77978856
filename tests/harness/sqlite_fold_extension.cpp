// A loadable SQLite extension with the application's `velmora_fold(text)` and
// `velmora_search_deferred(kind, id)`, for tools outside the program that write to a
// profile database: the search triggers call them, so the end-to-end tests' seeds load it
// into the sqlite3 shell (`.load`).

#include <sqlite3ext.h>

#include <string>
#include <string_view>

#include "platform/text.hpp"

SQLITE_EXTENSION_INIT1

namespace {

// The same folding as the program's connections register: NULL stays NULL.
void fold(sqlite3_context* context, int, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(values[0]));
    const std::string folded = velmora::text::fold_turkish(
        std::string_view(bytes, static_cast<std::size_t>(sqlite3_value_bytes(values[0]))));
    sqlite3_result_text(context, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// Such a tool never leaves its rows to a bulk writer: the triggers index them at once.
void never_deferred(sqlite3_context* context, int, sqlite3_value**) { sqlite3_result_int(context, 0); }

}  // namespace

extern "C" int sqlite3_extension_init(sqlite3* db, char**, const sqlite3_api_routines* api) {
    SQLITE_EXTENSION_INIT2(api);
    const int rc = sqlite3_create_function_v2(db, "velmora_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                              nullptr, fold, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    return sqlite3_create_function_v2(db, "velmora_search_deferred", 2, SQLITE_UTF8, nullptr, never_deferred,
                                      nullptr, nullptr, nullptr);
}
