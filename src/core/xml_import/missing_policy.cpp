/*
 * Finds the products and variants of a source that the run did not stamp as seen, and acts on them
 * in stages, several of which can end the work early. read_previous_counts has to run before the
 * import writes, because its counts decide the two stops: a first import, and a feed that shrank
 * too far. Past those, the unseen rows are counted and marked, and the marks drive the grace
 * period: rows are zeroed or made passive by their missing_since, not by what this run alone
 * missed. Only the job queueing has a transaction, so an error there leaves the earlier updates
 * stored.
 */
#include "core/xml_import/missing_policy.hpp"

#include <fmt/format.h>

#include <cmath>
#include <vector>

#include "core/xml_import/price_stock_jobs.hpp"
#include "platform/clock.hpp"

namespace velmora::xml_import {

namespace {

// A row stamped at or after the run's start (?2) counts as seen; one never stamped is missing. The
// start is bound as text, so it must have the format the stamps are written in. ?1 and ?2 are
// numbered so that a statement built around this text can add its own ?3.
constexpr std::string_view kMissingProducts =
    "xml_source_id = ?1 AND (last_seen_at IS NULL OR last_seen_at < ?2)";
// Tests the variant's own stamp, not its product's: a product still in the feed may have lost one
// variant.
constexpr std::string_view kMissingVariants =
    R"sql(
        SELECT v.id FROM product_variants v JOIN products p ON p.id = v.product_id WHERE p.xml_source_id = ?1
        AND (v.last_seen_at IS NULL OR v.last_seen_at < ?2)
    )sql";

std::uint64_t count(db::Connection& connection, const std::string& sql, std::int64_t source_id,
                    const std::string& started_at) {
    return static_cast<std::uint64_t>(connection.query_int64(sql, source_id, started_at));
}

// Whether the feed fell by more than the source allows since its last successful import:
// then nothing is marked passive, and the summary says why.
bool blocked_by_drop(const MissingPolicySettings& settings, std::uint64_t xml_product_count,
                     const PreviousCounts& previous, XmlMissingSummary& summary) {
    const double threshold = settings.missing_drop_threshold_percent;
    // The smallest feed still accepted, rounded down. With 1000 items before and a threshold of 25
    // it is 750: a feed of 750 goes on, one of 749 is stopped. With 10 before it is 7.5, so 7, and
    // a feed of 7 passes. A threshold of 0 stops on any fall, and one of 100 or more never stops.
    const double floor_count =
        std::floor(static_cast<double>(previous.last_successful_feed) * (threshold / -100.0 + 1.0));
    if (floor_count <= static_cast<double>(xml_product_count)) return false;
    summary.safety_blocked = true;
    summary.message = fmt::format(
        "XML ürün sayısı önceki başarılı import'a göre %{}+ düştüğü için otomatik pasife alma "
        "durduruldu.",
        static_cast<long long>(std::nearbyint(threshold)));
    return true;
}

// The products and variants the run did not see are marked missing (since the first run
// that missed them) and counted once more.
void mark_missing(db::Connection& connection, std::int64_t source_id, const std::string& import_started_at,
                  const std::string& marked_at) {
    // COALESCE keeps the time of the first miss, from which the grace period is measured;
    // overwriting it would restart the period at every import. A row with no marks that is missed
    // on days 1, 2 and 3 keeps day 1 in missing_since while missing_count rises by 3.
    connection
        .prepare(fmt::format(R"sql(
            UPDATE products SET missing_since = COALESCE(missing_since, ?3), missing_count = missing_count +
            1, missing_last_checked_at = ?3, updated_at = ?3 WHERE {}
        )sql",
                             kMissingProducts))
        .bind_all(source_id, import_started_at, marked_at)
        .run();
    connection
        .prepare(fmt::format(R"sql(
            UPDATE product_variants SET missing_since = COALESCE(missing_since, ?3), missing_count =
            missing_count + 1, missing_last_checked_at = ?3, updated_at = ?3 WHERE id IN ({})
        )sql",
                             kMissingVariants))
        .bind_all(source_id, import_started_at, marked_at)
        .run();
}

// The stock of variants missing since before `cut_off` goes to 0 (and they go passive
// when the source says so); each marketplace they are listed on gets a stock job.
void zero_missing_stock(db::Connection& connection, std::int64_t source_id, bool auto_passive,
                        const std::string& marked_at, const std::string& cut_off,
                        XmlMissingSummary& summary) {
    // Picks variants by missing_since alone, so those marked by earlier runs are included once
    // their grace has passed. The count is of rows matched, and a variant already at 0 adds to it
    // again. Clearing stock_unknown makes the 0 a known stock.
    summary.stock_zero_variants =
        static_cast<std::uint64_t>(connection.execute(R"sql(
                UPDATE product_variants SET stock_quantity = 0, stock_unknown = 0, status = CASE WHEN ?1 = 1 THEN 'passive'
                ELSE status END, updated_at = ?2 WHERE missing_since IS NOT NULL AND missing_since <= ?3
                AND product_id IN (SELECT id FROM products WHERE xml_source_id = ?4)
            )sql",
                                                      auto_passive ? 1 : 0, marked_at, cut_off, source_id));
    if (summary.stock_zero_variants == 0) return;
    std::vector<std::pair<std::int64_t, std::int64_t>> pairs;
    {
        // DISTINCT gives one pair per product and marketplace however many of its variants are
        // missing, and the inner join drops products listed nowhere. The enclosing block ends this
        // read before the write transaction begins.
        db::Statement stmt = connection.prepare(
            R"sql(
                SELECT DISTINCT v.product_id, pms.marketplace_id FROM product_variants v
                JOIN products p ON p.id = v.product_id JOIN product_marketplace_syncs pms
                ON pms.product_id = v.product_id WHERE p.xml_source_id = ?
                AND v.missing_since IS NOT NULL AND v.missing_since <= ?
            )sql");
        stmt.bind_all(source_id, cut_off);
        while (stmt.step()) pairs.emplace_back(stmt.column_int64(0), stmt.column_int64(1));
    }
    // Queued on the connection held here, in one write transaction of its own.
    db::Transaction tx(connection, db::TransactionMode::Immediate);
    // The zeroed stock is already stored at this point. If queueing throws, no job is kept but the
    // stock stays 0; a later run that gets this far selects the same variants again while they
    // remain missing.
    summary.marketplace_jobs_queued =
        queue_sync_price_stock_jobs(connection, pairs, std::nullopt, true, marked_at).size();
    tx.commit();
}

}  // namespace

// Call it before the run writes: products inserted by a first import would make the source look
// already filled, and the first-import stop would not apply.
PreviousCounts read_previous_counts(const db::Pool& pool, std::int64_t source_id) {
    db::Connection connection = pool.acquire();
    PreviousCounts counts;
    counts.products = static_cast<std::uint64_t>(
        connection.query_int64(R"sql(SELECT COUNT(*) FROM products WHERE xml_source_id = ?)sql", source_id));
    // The id breaks a tie between batches with the same start time, so the later row is used.
    db::Statement last = connection.prepare(
        R"sql(
            SELECT total_items FROM import_batches WHERE xml_source_id = ? AND status = 'success'
            ORDER BY started_at DESC, id DESC LIMIT 1
        )sql");
    last.bind_all(source_id);
    // A negative total is raised to 0 before the cast, which would otherwise turn it into a huge
    // unsigned count and make any feed look like a collapse.
    counts.last_successful_feed =
        last.step() ? static_cast<std::uint64_t>(std::max<std::int64_t>(last.column_int64(0), 0))
                    : counts.products;
    return counts;
}

XmlMissingSummary apply_missing_product_policy(const db::Pool& pool, const MissingPolicySettings& settings,
                                               const std::string& import_started_at,
                                               std::uint64_t xml_product_count,
                                               const PreviousCounts& previous) {
    XmlMissingSummary summary;
    summary.previous_product_count = previous.last_successful_feed;
    summary.xml_product_count = xml_product_count;
    if (previous.products == 0) {
        summary.message = "İlk import olduğu için eksik ürün kontrolü uygulanmadı.";
        return summary;
    }
    // Returns before anything is marked, so a truncated feed neither starts a grace period nor
    // raises missing_count.
    if (blocked_by_drop(settings, xml_product_count, previous, summary)) return summary;

    const std::int64_t source_id = settings.source_id;
    db::Connection connection = pool.acquire();
    summary.missing_products =
        count(connection, fmt::format(R"sql(SELECT COUNT(*) FROM products WHERE {})sql", kMissingProducts),
              source_id, import_started_at);
    summary.missing_variants =
        count(connection, fmt::format(R"sql(SELECT COUNT(*) FROM ({}))sql", kMissingVariants), source_id,
              import_started_at);
    if (summary.missing_products == 0 && summary.missing_variants == 0) {
        summary.message = "Bu importta XML'de kaybolan ürün veya varyant bulunmadı.";
        return summary;
    }
    const std::string marked_at = clock::now_rfc3339();
    // Marking comes before the policy check, so the grace period runs under "report_only" too. A
    // product first missed on day 1 is already past a grace of 3 days if the source changes its
    // policy on day 5.
    mark_missing(connection, source_id, import_started_at, marked_at);
    if (settings.missing_product_policy == "report_only") {
        summary.message = "Eksik ürünler raporlandı; kaynak politikası gereği otomatik işlem yapılmadı.";
        return summary;
    }

    // A negative setting counts as 0; otherwise the cut-off would lie in the future. With a grace
    // of 3 on day 10 the cut-off is day 7: a row missing since day 6 is acted on, one missing
    // since day 8 waits. With 0, rows marked just above qualify at once, as the cut-off is taken
    // after marked_at.
    const std::int64_t grace_days = std::max<std::int64_t>(settings.missing_grace_days, 0);
    const std::string cut_off = clock::format_rfc3339(clock::now() - std::chrono::days(grace_days));
    const bool auto_passive = settings.missing_auto_passive == 1;
    if (settings.missing_send_stock_zero == 1)
        zero_missing_stock(connection, source_id, auto_passive, marked_at, cut_off, summary);
    // Independent of the stock setting: with zeroing off, products still go passive here, while
    // variants change status only in zero_missing_stock.
    if (auto_passive) {
        summary.passive_products = static_cast<std::uint64_t>(connection.execute(
            R"sql(
                UPDATE products SET status = 'passive', updated_at = ? WHERE xml_source_id = ?
                AND missing_since IS NOT NULL AND missing_since <= ?
            )sql",
            marked_at, source_id, cut_off));
    }
    summary.message = fmt::format(
        "{} ürün / {} varyant XML'de görülmedi. {} ürün pasife alındı, {} varyantın stoğu sıfırlandı, {} "
        "pazaryeri "
        "stok güncelleme job'u kuyruğa alındı.",
        summary.missing_products, summary.missing_variants, summary.passive_products,
        summary.stock_zero_variants, summary.marketplace_jobs_queued);
    return summary;
}

}  // namespace velmora::xml_import
