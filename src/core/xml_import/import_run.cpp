#include "core/xml_import/import_run.hpp"

#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

#include "core/import/xml_analysis.hpp"
#include "core/xml_import/feed_writer.hpp"
#include "core/xml_import/import_batches.hpp"
#include "core/xml_import/missing_policy.hpp"
#include "core/xml_import/price_stock_auto_queue.hpp"
#include "core/xml_import/source_imports.hpp"
#include "core/xml_sources/source_rows.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora::xml_import {

namespace {

using import::XmlImportItemOutcome;

constexpr std::string_view kNoNodeText = "Secilen urun node path ile kayit bulunamadi.";

std::string choose_product_node_path(const XmlSourceConfigRow& config, const import::FeedSource& source,
                                     const import::FeedFetchSettings& settings) {
    if (config.product_node_path && !text::trim(*config.product_node_path).empty())
        return *config.product_node_path;
    const auto analysis = import::analyze_xml_structure(import::load_xml_source_text(source, settings));
    if (!analysis.suggested_product_node_path) throw Error("XML icinde urun node adayi bulunamadi.");
    return *analysis.suggested_product_node_path;
}

MissingPolicySettings missing_settings(const XmlSourceConfigRow& config) {
    return {config.id,
            config.missing_product_policy,
            config.missing_grace_days,
            config.missing_drop_threshold_percent,
            config.missing_send_stock_zero,
            config.missing_auto_passive};
}

constexpr std::string_view kVatAddedText =
    "Kaynağın fiyatları KDV hariç: satış fiyatları varyantın KDV oranı eklenerek (kuruşa yuvarlanarak) "
    "kaydedildi.";

// Said once for a run whose feed wrote only "in stock" for some variants.
constexpr std::string_view kStockUnknownText =
    "{} varyantın XML'de adedi yok, yalnızca stokta olduğu yazıyor: stoğu bilinmiyor ve pazaryerine stok "
    "gönderilmiyor. Adet için kaynağın politika ayarlarında \"Stok yerine \"Var\" / \"Stokta\" yazan "
    "ürünlerin "
    "stoğu\" alanını doldurun.";

// The run once its batch row exists; any exception leaves the batch for the caller to fail.
struct BatchRun {
    const db::Pool& pool;
    const XmlSourceConfigRow& config;
    const std::vector<import::FieldMappingRule>& mappings;
    const std::string& product_node_path;
    const PreviousCounts& previous;
    const std::string& started_at;
    std::int64_t batch_id;

    XmlImportResult run(import::XmlFeedFile& feed) {
        XmlImportResult result;
        result.batch_id = batch_id;
        result.product_node_path = product_node_path;
        BatchCounters counters;

        // The feed's items are written on one connection, given back before the steps
        // after them take connections of their own.
        FeedWriter writer{pool, config, mappings, product_node_path, batch_id};
        const FeedEnd end = writer.write_feed(feed, counters, result);
        const std::optional<std::string>& read_failure = end.read_failure;
        if (counters.total_items == 0) {
            const std::string message = read_failure.value_or(std::string(kNoNodeText));
            fail_import_batch(pool, batch_id, message, clock::now_rfc3339());
            throw Error(message);
        }

        // The policy takes every product the feed did not list for missing: only a feed read
        // to its end, with every item written, can say which those are.
        std::optional<std::string> batch_error;
        if (read_failure) {
            batch_error = read_failure;
            result.missing_summary = skipped_policy(
                counters, "XML sonuna kadar okunamadığı için eksik ürün kontrolü uygulanmadı.");
        } else if (counters.failed_items > 0) {
            batch_error = fmt::format("{} ürün aktarılamadı; eksik ürün politikası uygulanmadı.",
                                      counters.failed_items);
            result.missing_summary = skipped_policy(
                counters, "Aktarılamayan ürünler olduğu için eksik ürün kontrolü uygulanmadı.");
        } else {
            result.missing_summary = apply_missing_product_policy(pool, missing_settings(config), started_at,
                                                                  counters.total_items, previous);
        }
        result.price_stock_summary =
            queue_import_price_stock_changes(pool, config.id, config.price_stock_update_policy, started_at);

        // Said once for the run, not on every item.
        std::optional<std::string> run_warning = end.decode_warning;
        const auto say_once = [&](std::string text) {
            run_warning = with_warning(run_warning, text);
            result.first_warnings.insert(result.first_warnings.begin(), std::move(text));
            if (result.first_warnings.size() > kListedWarnings) result.first_warnings.pop_back();
        };
        if (writer.vat_added()) say_once(std::string(kVatAddedText));
        if (counters.stock_unknown_variants > 0)
            say_once(fmt::format(kStockUnknownText, counters.stock_unknown_variants));
        const std::string finished_at = clock::now_rfc3339();
        close_import_batch(pool, batch_id, batch_error ? "failed" : "success", counters,
                           with_warning(batch_error, run_warning), finished_at);
        pool.execute(R"sql(UPDATE xml_sources SET last_imported_at = ?, updated_at = ? WHERE id = ?)sql",
                     finished_at, finished_at, config.id);
        result.first_error_message = first_batch_error(pool, batch_id);
        if (!result.first_error_message) result.first_error_message = batch_error;

        result.total_items = counters.total_items;
        result.imported_items = counters.imported_items;
        result.failed_items = counters.failed_items;
        result.created_items = counters.created_items;
        result.updated_items = counters.updated_items;
        result.skipped_items = counters.skipped_items;
        result.warning_items = counters.warning_items;
        return result;
    }

    XmlMissingSummary skipped_policy(const BatchCounters& counters, std::string message) const {
        XmlMissingSummary summary;
        summary.previous_product_count = previous.last_successful_feed;
        summary.xml_product_count = counters.total_items;
        summary.message = std::move(message);
        return summary;
    }

    static std::optional<std::string> with_warning(const std::optional<std::string>& error,
                                                   const std::optional<std::string>& warning) {
        if (!warning) return error;
        if (!error) return warning;
        return *error + " " + *warning;
    }
};

}  // namespace

void list_item_outcome(XmlImportResult& result, XmlImportItemOutcome&& outcome) {
    const bool failed = outcome.status == "failed";
    if (result.items.size() < kListedItems ||
        (failed && result.items.size() < kListedItems + kListedFailedItems)) {
        result.items.push_back(std::move(outcome));
        return;
    }
    XmlImportUnlistedItems& unlisted = result.unlisted_items;
    ++unlisted.total;
    if (failed) {
        ++unlisted.failed;
    } else if (outcome.status == "skipped") {
        ++unlisted.skipped;
    } else {
        ++unlisted.success;
    }
}

XmlImportResult run_xml_import(const AppState& state, std::int64_t source_id,
                               const import::FeedFetchSettings& settings) {
    // The guard and the pool come from one reading of the active profile.
    return run_xml_import(state.active_catalog_link(), source_id, settings);
}

namespace {

// Writes a run whose feed could not be fetched as a failed batch without items. Best
// effort: the fetch's own error is what the caller gets.
void record_failed_fetch(const db::Pool& pool, std::int64_t source_id, const std::string& started_at,
                         const std::string& message) noexcept {
    try {
        const std::int64_t batch_id = insert_import_batch(pool, source_id, started_at);
        fail_import_batch(pool, batch_id, message, clock::now_rfc3339());
    } catch (...) {
    }
}

}  // namespace

XmlImportResult run_xml_import(const ActiveCatalogLink& link, std::int64_t source_id,
                               const import::FeedFetchSettings& settings) {
    ensure_catalog_scope_editable(link.catalog_scope);
    const db::Pool& pool = link.pool;
    // Held from the start, so a second run of the source never downloads or writes.
    const SourceImportClaim claim(pool.path(), source_id);
    // A deletion of the source's products cut short (a stop of the program) goes first: an
    // import beside it would count products the deletion then takes.
    if (pool.query_int64(R"sql(
            SELECT COUNT(*) FROM jobs WHERE job_type = 'delete_products' AND status IN ('pending', 'running')
            AND json_extract(payload, '$.source_id') = ?
        )sql",
                         source_id) > 0)
        throw SourceProductsBeingDeleted();

    const XmlSourceConfigRow config = load_xml_source_config(pool, source_id);
    const std::vector<import::FieldMappingRule> mappings = load_simulation_mappings(pool, source_id);
    if (mappings.empty()) throw Error("Import icin once alan eslestirmesi yapilmalidir.");
    const PreviousCounts previous = read_previous_counts(pool, source_id);
    const import::FeedSource source = import::feed_source_of(config);
    const std::string product_node_path = choose_product_node_path(config, source, settings);
    const std::string fetch_started_at = clock::now_rfc3339();
    std::optional<import::XmlFeedFile> fetched;
    try {
        fetched.emplace(import::download_xml_to_file(source, settings));
    } catch (const std::exception& error) {
        // A feed that could not be fetched is a failed run: the source shows why.
        record_failed_fetch(pool, source_id, fetch_started_at, error.what());
        throw;
    }
    import::XmlFeedFile& feed = *fetched;

    const std::string started_at = clock::now_rfc3339();
    const std::int64_t batch_id = insert_import_batch(pool, source_id, started_at);
    const LiveBatch live(pool.path(), batch_id);
    try {
        BatchRun run{pool, config, mappings, product_node_path, previous, started_at, batch_id};
        return run.run(feed);
    } catch (const std::exception& error) {
        // A batch never stays `running`: best effort, the run's own error is what the caller gets.
        try {
            pool.execute(
                R"sql(
                    UPDATE import_batches SET status = 'failed', error_message = ?, finished_at = ?
                    WHERE id = ? AND status = 'running'
                )sql",
                std::string(error.what()), clock::now_rfc3339(), batch_id);
        } catch (...) {
        }
        throw;
    }
}

}  // namespace velmora::xml_import
