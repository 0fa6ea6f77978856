#pragma once
// The record of a feed that could not be fetched or read, kept on its source: the time and
// the text, so the failure stands after a reload. A later successful read clears it; the
// source row shows it only while no import has started since.

#include <cstdint>
#include <string_view>

#include "core/database/connection.hpp"

namespace velmora::xml_sources {

//! Stamps the source's fetch failure now with `text`.
void record_fetch_failure(const db::Pool& pool, std::int64_t source_id, std::string_view text);

//! Clears the source's fetch failure.
void clear_fetch_failure(const db::Pool& pool, std::int64_t source_id);

//! Runs `read` (a fetch and read of the source's feed); a failure is recorded on the
//! source and thrown on, a success clears the record.
template <typename Read>
auto with_fetch_record(const db::Pool& pool, std::int64_t source_id, Read&& read) {
    try {
        auto result = read();
        clear_fetch_failure(pool, source_id);
        return result;
    } catch (const std::exception& error) {
        record_fetch_failure(pool, source_id, error.what());
        throw;
    }
}

}  // namespace velmora::xml_sources
