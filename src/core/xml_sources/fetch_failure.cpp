/*
 * Writes and clears the fetch failure kept on a source's row, with the time and the text set or
 * emptied together.
 */
#include "core/xml_sources/fetch_failure.hpp"

#include "platform/clock.hpp"

namespace velmora::xml_sources {

void record_fetch_failure(const db::Pool& pool, std::int64_t source_id, std::string_view text) {
    pool.execute(
        R"sql(UPDATE xml_sources SET last_fetch_failed_at = ?, last_fetch_error = ? WHERE id = ?)sql",
        clock::now_rfc3339(), std::string(text), source_id);
}

void clear_fetch_failure(const db::Pool& pool, std::int64_t source_id) {
    // The null check leaves a source without a recorded failure untouched, so ordinary successful
    // reads change no row.
    pool.execute(R"sql(
        UPDATE xml_sources SET last_fetch_failed_at = NULL, last_fetch_error = NULL
        WHERE id = ? AND last_fetch_failed_at IS NOT NULL
    )sql",
                 source_id);
}

}  // namespace velmora::xml_sources
