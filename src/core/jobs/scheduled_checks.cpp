#include "core/jobs/scheduled_checks.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <vector>

#include "core/jobs/job_table.hpp"
#include "records/json_writer.hpp"
#include "records/requests/job_payloads.hpp"

namespace velmora::jobs {

namespace {

constexpr std::int64_t kMinimumIntervalMinutes = 15;

struct ScheduledSource {
    std::int64_t id = 0;
    std::int64_t interval_minutes = 0;
    std::optional<std::string> last_checked_at;
};

bool digits(std::string_view text, std::size_t from, std::size_t count) {
    if (text.size() < from + count) return false;
    return std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                       text.begin() + static_cast<std::ptrdiff_t>(from + count),
                       [](char c) { return c >= '0' && c <= '9'; });
}

// Only a full RFC 3339 date-time: date, "T", time with seconds, an optional fraction and
// an offset. The shared parser also takes shorter forms, which count as no stamp here.
std::optional<clock::TimePoint> parse_check_stamp(std::string_view text) {
    if (!digits(text, 0, 4) || text.size() < 20 || text[4] != '-' || !digits(text, 5, 2) || text[7] != '-' ||
        !digits(text, 8, 2) || (text[10] != 'T' && text[10] != 't') || !digits(text, 11, 2) ||
        text[13] != ':' || !digits(text, 14, 2) || text[16] != ':' || !digits(text, 17, 2))
        return std::nullopt;
    std::size_t i = 19;
    if (i < text.size() && text[i] == '.') {
        const std::size_t start = ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        if (i == start) return std::nullopt;
    }
    const std::string_view offset = text.substr(i);
    const bool zulu = offset == "Z" || offset == "z";
    const bool numeric = offset.size() == 6 && (offset[0] == '+' || offset[0] == '-') &&
                         digits(offset, 1, 2) && offset[3] == ':' && digits(offset, 4, 2);
    if (!zulu && !numeric) return std::nullopt;
    clock::TimePoint parsed;
    if (!clock::parse_rfc3339(text, parsed)) return std::nullopt;
    return parsed;
}

bool check_is_due(const ScheduledSource& source, clock::TimePoint now) {
    if (!source.last_checked_at) return true;
    const std::optional<clock::TimePoint> last = parse_check_stamp(*source.last_checked_at);
    if (!last) return true;
    const std::int64_t minutes = std::max(source.interval_minutes, kMinimumIntervalMinutes);
    return now - *last >= std::chrono::minutes(minutes);
}

}  // namespace

std::uint64_t queue_due_price_stock_checks(const db::Pool& pool, clock::TimePoint now,
                                           std::int64_t max_sources) {
    const std::int64_t limit = std::clamp<std::int64_t>(max_sources, 1, 50);
    const std::string stamp = clock::format_rfc3339(now);
    std::vector<ScheduledSource> sources;
    {
        db::Connection connection = pool.acquire();
        db::Statement stmt = connection.prepare(
            "SELECT id, price_stock_check_interval_minutes, last_price_stock_checked_at FROM xml_sources "
            "WHERE is_active = 1 AND source_type IN ('url', 'file') AND price_stock_check_enabled = 1 "
            "ORDER BY COALESCE(last_price_stock_checked_at, '1970-01-01T00:00:00Z') ASC, id ASC LIMIT ?");
        stmt.bind_all(limit);
        while (stmt.step())
            sources.push_back({stmt.column_int64(0), stmt.column_int64(1), stmt.column_optional_text(2)});
    }

    std::uint64_t queued = 0;
    for (const ScheduledSource& source : sources) {
        if (!check_is_due(source, now)) continue;
        // The open-job test and the insert share one write transaction, so two runs at
        // once cannot both queue the same source.
        db::Transaction tx = pool.begin_write();
        const std::int64_t open = tx.connection().query_int64(
            "SELECT COUNT(*) FROM jobs WHERE job_type = 'import_xml' AND status IN ('pending', 'running') "
            "AND related_entity_type = 'xml_source' AND related_entity_id = ?",
            source.id);
        if (open > 0) continue;
        insert_job(tx.connection(),
                   {kImportXml, kScheduledImportXmlPriority, write_json(ImportJobPayload{source.id}),
                    kEntityXmlSource, source.id, std::nullopt},
                   stamp);
        tx.execute("UPDATE xml_sources SET last_price_stock_checked_at = ?, updated_at = ? WHERE id = ?",
                   stamp, stamp, source.id);
        tx.commit();
        ++queued;
    }
    return queued;
}

}  // namespace velmora::jobs
