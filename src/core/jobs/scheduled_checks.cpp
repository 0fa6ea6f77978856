#include "core/jobs/scheduled_checks.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "core/jobs/job_table.hpp"
#include "records/json_writer.hpp"
#include "records/requests/job_payloads.hpp"

namespace velmora::jobs {

namespace {

// The enabled sources whose check is due at ?1 (nanoseconds since the epoch) and that
// have no open import, oldest check first, at most ?2. The due test is made here, before
// the limit, so sources checked recently never hide a due one behind them. A check stamp
// counts only as a full RFC 3339 date-time (date, "T", time with seconds, an optional
// fraction, "Z" or a numeric offset); any other text counts as no stamp. The interval has
// a floor of 15 minutes.
constexpr std::string_view kDueSources = R"sql(
WITH enabled AS (
    SELECT id, MAX(price_stock_check_interval_minutes, 15) AS interval_minutes,
           last_price_stock_checked_at AS stamp,
           CASE WHEN last_price_stock_checked_at GLOB
                     '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9][Tt][0-9][0-9]:[0-9][0-9]:[0-9][0-9]?*'
                THEN CASE WHEN substr(last_price_stock_checked_at, -1) IN ('Z', 'z') THEN 1
                          WHEN substr(last_price_stock_checked_at, -6) GLOB '[+-][0-9][0-9]:[0-9][0-9]' THEN 6
                     END
           END AS offset_length
    FROM xml_sources
    WHERE is_active = 1 AND source_type IN ('url', 'file') AND price_stock_check_enabled = 1
),
split AS (
    SELECT id, interval_minutes, stamp, offset_length,
           substr(stamp, 20, length(stamp) - 19 - offset_length) AS fraction,
           CAST(substr(stamp, 12, 2) AS INTEGER) AS h,
           CAST(substr(stamp, 15, 2) AS INTEGER) AS mi,
           CAST(substr(stamp, 18, 2) AS INTEGER) AS s,
           CASE WHEN offset_length = 6
                THEN (CASE substr(stamp, -6, 1) WHEN '-' THEN -1 ELSE 1 END) *
                     (CAST(substr(stamp, -5, 2) AS INTEGER) * 3600
                      + CAST(substr(stamp, -2, 2) AS INTEGER) * 60)
                ELSE 0
           END AS offset_seconds
    FROM enabled
),
checked AS (
    SELECT id, interval_minutes, stamp,
           CASE WHEN offset_length IS NOT NULL AND length(stamp) - 19 - offset_length >= 0
                     AND (fraction = ''
                          OR (fraction GLOB '.[0-9]*' AND substr(fraction, 2) NOT GLOB '*[^0-9]*'))
                     AND date(substr(stamp, 1, 10), '+0 days') = substr(stamp, 1, 10)
                     AND h <= 23 AND mi <= 59 AND s <= 60
                THEN (CAST(julianday(substr(stamp, 1, 10)) - 2440587.5 AS INTEGER) * 86400
                      + h * 3600 + mi * 60 + s - offset_seconds) * 1000000000
                     + CASE WHEN fraction = '' THEN 0
                            ELSE CAST(substr(substr(fraction, 2) || '000000000', 1, 9) AS INTEGER)
                       END
           END AS checked_ns
    FROM split
)
SELECT id FROM checked
WHERE (checked_ns IS NULL OR checked_ns <= ?1 - interval_minutes * 60000000000)
  AND NOT EXISTS (SELECT 1 FROM jobs
                  WHERE job_type = 'import_xml' AND status IN ('pending', 'running')
                    AND related_entity_type = 'xml_source' AND related_entity_id = checked.id)
ORDER BY COALESCE(stamp, '1970-01-01T00:00:00Z') ASC, id ASC
LIMIT ?2
)sql";

}  // namespace

std::uint64_t queue_due_price_stock_checks(const db::Pool& pool, clock::TimePoint now,
                                           std::int64_t max_sources) {
    const std::int64_t limit = std::clamp<std::int64_t>(max_sources, 1, 50);
    const std::string stamp = clock::format_rfc3339(now);
    std::vector<std::int64_t> sources;
    {
        db::Connection connection = pool.acquire();
        db::Statement stmt = connection.prepare(kDueSources);
        stmt.bind_all(static_cast<std::int64_t>(now.time_since_epoch().count()), limit);
        while (stmt.step()) sources.push_back(stmt.column_int64(0));
    }

    std::uint64_t queued = 0;
    for (const std::int64_t source : sources) {
        // The open-job test and the insert share one write transaction, so two runs at
        // once cannot both queue the same source.
        db::Transaction tx = pool.begin_write();
        const std::int64_t open = tx.connection().query_int64(
            R"sql(SELECT COUNT(*) FROM jobs WHERE job_type = 'import_xml' AND status IN ('pending', 'running')
                  AND related_entity_type = 'xml_source' AND related_entity_id = ?)sql",
            source);
        if (open > 0) continue;
        insert_job(tx.connection(),
                   {kImportXml, kScheduledImportXmlPriority, write_json(ImportJobPayload{source}),
                    kEntityXmlSource, source, std::nullopt},
                   stamp);
        tx.execute(
            R"sql(UPDATE xml_sources SET last_price_stock_checked_at = ?, updated_at = ? WHERE id = ?)sql",
            stamp, stamp, source);
        tx.commit();
        ++queued;
    }
    return queued;
}

}  // namespace velmora::jobs
