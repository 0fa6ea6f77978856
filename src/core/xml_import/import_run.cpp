#include "core/xml_import/import_run.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "core/import/product_fields.hpp"
#include "core/import/product_node_reader.hpp"
#include "core/import/variant_preview.hpp"
#include "core/import/xml_analysis.hpp"
#include "core/text_bounds.hpp"
#include "core/xml_import/import_batches.hpp"
#include "core/xml_import/import_item.hpp"
#include "core/xml_import/item_warnings.hpp"
#include "core/xml_import/missing_policy.hpp"
#include "core/xml_import/price_stock_auto_queue.hpp"
#include "core/xml_import/run_retention.hpp"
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

// The row's text of `key`, cut to `bound` code points as what is stored from a feed is.
std::optional<std::string> optional_value(const import::MappedRow& row, std::string_view key,
                                          std::size_t bound = text_bounds::kMappingText) {
    const auto found = row.find(key);
    if (found == row.end()) return std::nullopt;
    std::string value = found->second;
    cut_code_points(value, bound);
    return value;
}

// The outcome's identity as the answer lists it: no longer than the stored texts.
void bound_identity(XmlImportItemOutcome& outcome) {
    if (outcome.product_name) cut_code_points(*outcome.product_name, text_bounds::kName);
    for (auto* code : {&outcome.external_product_code, &outcome.external_variant_code, &outcome.group_code}) {
        if (*code) cut_code_points(**code, text_bounds::kMappingText);
    }
}

// "product: reasons", the product named by its name, else a code.
std::string warning_line(const XmlImportItemOutcome& outcome, const std::string& reasons) {
    std::string label = outcome.product_name.value_or(
        outcome.external_product_code.value_or(outcome.group_code.value_or("Ürün")));
    if (cut_code_points(label, 80)) label += "…";
    return label + ": " + reasons;
}

XmlImportItemOutcome failed_outcome(std::string message) {
    XmlImportItemOutcome outcome;
    outcome.status = "failed";
    outcome.message = std::move(message);
    return outcome;
}

void count(BatchCounters& counters, const XmlImportItemOutcome& outcome) {
    if (outcome.status == "success") {
        ++counters.imported_items;
    } else if (outcome.status == "skipped") {
        ++counters.skipped_items;
    } else {
        ++counters.failed_items;
    }
    if (outcome.outcome == "created") {
        ++counters.created_items;
    } else if (outcome.outcome == "updated") {
        ++counters.updated_items;
    } else if (outcome.outcome == "skipped" && outcome.status != "skipped") {
        ++counters.skipped_items;
    }
}

// Keeps the savepoint journal of each item in memory rather than in a temporary file for
// as long as the run holds the connection; the pool gets it back with the default.
class TempStoreInMemory {
public:
    explicit TempStoreInMemory(db::Connection& connection) : connection_(connection) {
        connection_.execute_batch(R"sql(PRAGMA temp_store = MEMORY;)sql");
    }
    ~TempStoreInMemory() {
        try {
            connection_.execute_batch(R"sql(PRAGMA temp_store = DEFAULT;)sql");
        } catch (...) {
        }
    }
    TempStoreInMemory(const TempStoreInMemory&) = delete;
    TempStoreInMemory& operator=(const TempStoreInMemory&) = delete;

private:
    db::Connection& connection_;
};

// A node read in the current chunk, kept until the chunk commits, with the time stamp its
// item was written with.
struct HeldNode {
    import::XmlProductNode node;
    std::string stamp;
};

constexpr std::string_view kVatAddedText =
    "Kaynağın fiyatları KDV hariç: satış fiyatları varyantın KDV oranı eklenerek (kuruşa yuvarlanarak) "
    "kaydedildi.";

// Said once for a run whose feed wrote only "in stock" for some variants.
constexpr std::string_view kStockUnknownText =
    "{} varyantın XML'de adedi yok, yalnızca stokta olduğu yazıyor: stoğu bilinmiyor ve pazaryerine stok "
    "gönderilmiyor. Adet için kaynağın politika ayarlarında \"Stok yerine \"Var\" / \"Stokta\" yazan "
    "ürünlerin "
    "stoğu\" alanını doldurun.";

// How an item is written: in its own savepoint, or without one.
enum class Road { careful, optimistic };

// The run's figures where the current chunk began.
struct ChunkStart {
    BatchCounters counters;
    std::size_t items = 0;
    XmlImportUnlistedItems unlisted;
    std::uint64_t variants = 0;
    std::size_t pruned = 0;
    std::size_t warnings = 0;
};

// Older rows removed per chunk: as many as a chunk writes, so the chunk's own rows take the
// pages they free inside the same transaction and no page is written twice in a run (with
// more, the pages freed past the chunk's own rows were written again by the next chunk);
// and per transaction for what a longer run before left after the last chunk.
constexpr std::int64_t kPrunedPerChunk = static_cast<std::int64_t>(kImportChunkSize);
constexpr std::int64_t kPrunedPerTransaction = 5000;

// The nodes of one chunk held for a possible second writing, at most; and the size past
// which a held node's buffers are freed after its chunk.
constexpr std::size_t kHeldBytesBudget = std::size_t{32} << 20;
constexpr std::size_t kLargeNodeBytes = std::size_t{1} << 20;

// The run once its batch row exists; any exception leaves the batch for the caller to fail.
struct BatchRun {
    const db::Pool& pool;
    const XmlSourceConfigRow& config;
    const std::vector<import::FieldMappingRule>& mappings;
    const std::string& product_node_path;
    const PreviousCounts& previous;
    const std::string& started_at;
    std::int64_t batch_id;
    std::string payload_ = {};  // the current node's JSON text, its buffer reused
    bool vat_added_ = false;    // a sale price was stored with the VAT its feed left out

    // How reading the feed ended: why it stopped early, and what its decoding replaced.
    struct FeedEnd {
        std::optional<std::string> read_failure;
        std::optional<std::string> decode_warning;
    };

    // Reads the feed to its end and writes its items, chunk by chunk, on one connection.
    FeedEnd write_feed(import::XmlFeedFile& feed, BatchCounters& counters, XmlImportResult& result) {
        const auto variant_node_path = import::infer_variant_node_path(mappings, product_node_path);
        std::optional<import::ProductNodeReader> reader(import::open_product_node_reader(
            std::move(feed.reader), product_node_path,
            variant_node_path ? std::optional<std::string_view>(*variant_node_path) : std::nullopt));

        db::Connection connection = pool.acquire();
        const TempStoreInMemory in_memory(connection);
        XmlImportCatalogDecisions decisions = load_catalog_decisions(connection, config.id);
        RunRowPruner pruner(connection, config.id, batch_id);
        const std::size_t first_mark = pruner.mark();
        std::optional<db::Transaction> chunk;
        // Each chunk first removes older raw items, so its own take the pages they free.
        const auto begin_chunk = [&] {
            chunk.emplace(connection, db::TransactionMode::Immediate);
            pruner.remove(connection, kPrunedPerChunk);
        };
        begin_chunk();
        ItemImporter importer(connection,
                              ProductTarget{config.id, config.supplier_id, batch_id, config.in_stock_quantity,
                                            config.prices_exclude_vat != 0},
                              mappings, product_node_path, std::move(decisions));

        // A chunk's items are written without a savepoint each: an item that fails after
        // writing rolls the chunk back, and the chunk is written again from its held nodes,
        // this time each item in its own savepoint. Nodes are held while they fit the budget;
        // past it the rest of the chunk takes the careful road at once.
        std::vector<HeldNode> held;
        HeldNode scratch;
        std::size_t held_count = 0;
        std::size_t held_bytes = 0;
        bool careful = false;
        ChunkStart start{counters, 0, {}, 0, first_mark, 0};
        // A feed that cannot be read further (a markup error, or the file failing under the
        // reader) ends the node sequence the same way: what was read before stays.
        std::optional<std::string> read_failure;
        const auto next_node = [&](import::XmlProductNode& node) {
            try {
                return reader->next(node);
            } catch (const std::exception& error) {
                read_failure = broken_feed_text(error.what());
                return false;
            }
        };
        while (true) {
            if (!careful && held_count == held.size()) held.emplace_back();
            HeldNode& slot = careful ? scratch : held[held_count];
            if (!next_node(slot.node)) break;
            slot.stamp = clock::now_rfc3339();
            ++counters.total_items;
            if (careful) {
                write_item(connection, importer, slot, Road::careful, counters, result);
            } else if (!write_item(connection, importer, slot, Road::optimistic, counters, result)) {
                // Back to the chunk's start, then its held nodes again, each in a savepoint.
                chunk->rollback();
                importer.rollback_chunk();
                counters = start.counters;
                result.items.resize(start.items);
                result.unlisted_items = start.unlisted;
                result.written_variants = start.variants;
                result.first_warnings.resize(start.warnings);
                pruner.restore(start.pruned);
                begin_chunk();
                importer.begin_chunk();
                for (std::size_t i = 0; i <= held_count; ++i) {
                    ++counters.total_items;
                    write_item(connection, importer, held[i], Road::careful, counters, result);
                }
                careful = true;
            }
            if (!careful) {
                ++held_count;
                held_bytes += slot.node.held_bytes();
                if (held_bytes > kHeldBytesBudget) careful = true;
            }
            if (counters.total_items % kImportChunkSize == 0) {
                write_batch_counters(connection, batch_id, counters);
                chunk->commit();
                chunk.reset();
                start = {counters,
                         result.items.size(),
                         result.unlisted_items,
                         result.written_variants,
                         pruner.mark(),
                         result.first_warnings.size()};
                begin_chunk();
                importer.begin_chunk();
                // A node grown far past the usual gives its buffers back.
                for (HeldNode& kept : held) {
                    if (kept.node.held_bytes() > kLargeNodeBytes) kept = HeldNode{};
                }
                held_count = 0;
                held_bytes = 0;
                careful = false;
            }
        }
        result.hand_edits = importer.hand_edit_summary();
        if (!read_failure && reader->error())
            read_failure = broken_feed_text(reader->error()->describe_with_offset());
        std::optional<std::string> decode_warning = decode_warning_text(reader->decode_issues());
        reader.reset();
        feed.remove_temp_file();

        if (counters.total_items == 0) {
            chunk->rollback();
            return {read_failure, decode_warning};
        }
        write_batch_counters(connection, batch_id, counters);
        chunk->commit();
        chunk.reset();
        // What a shorter feed left of the runs before.
        pruner.remove_rest(connection, kPrunedPerTransaction);
        return {read_failure, decode_warning};
    }

    XmlImportResult run(import::XmlFeedFile& feed) {
        XmlImportResult result;
        result.batch_id = batch_id;
        result.product_node_path = product_node_path;
        BatchCounters counters;

        // The feed's items are written on one connection, given back before the steps
        // after them take connections of their own.
        const FeedEnd end = write_feed(feed, counters, result);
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
        if (vat_added_) say_once(std::string(kVatAddedText));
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

    // One node: its writes and its raw item. On the careful road inside one savepoint, so a
    // failing item leaves nothing of itself behind but its raw item, marked failed, while the
    // chunk goes on. On the optimistic road without one: an item that fails before it wrote
    // anything is settled the same way, one that fails after answers false and is not
    // counted, and the caller rolls the chunk back. The raw item is written once its status
    // is known: its payload is never written twice.
    bool write_item(db::Connection& connection, ItemImporter& importer, const HeldNode& held, Road road,
                    BatchCounters& counters, XmlImportResult& result) {
        const import::XmlProductNode& node = held.node;
        const std::string& stamp = held.stamp;
        import::MappedRow row = import::apply_field_mappings(node, mappings);
        XmlImportItemOutcome outcome = import::row_identity_fields("pending", row, std::nullopt);
        bound_identity(outcome);
        payload_.clear();
        import::write_node_values_json(node, payload_);
        const std::string payload_hash = sha256_digest(payload_);
        // The raw item keeps the mapped identity, before the extraction completes it.
        const auto product_code = optional_value(row, "external_product_code");
        const auto variant_code = optional_value(row, "external_variant_code");
        const auto group_code = optional_value(row, "group_code");
        const auto insert_raw = [&](std::string_view status, const std::optional<std::string>& message,
                                    const std::optional<std::string>& warning = std::nullopt) {
            insert_settled_raw_import_item(connection, batch_id, config.id, product_code, variant_code,
                                           group_code, payload_, payload_hash, status, message, stamp,
                                           warning);
        };
        const bool careful = road == Road::careful;
        const std::int64_t changes_before = sqlite3_total_changes64(connection.raw());
        if (careful) connection.execute(R"sql(SAVEPOINT import_item)sql");
        std::optional<std::string> warning;  // "product: reasons" of an item kept with a warning
        try {
            const WrittenItem written = importer.import_mapped_item(node, std::move(row), stamp);
            if (written.result == ItemResult::skipped) {
                outcome.status = "skipped";
                outcome.outcome = "skipped";
                outcome.message = "Reddedilen seçenek nedeniyle ürün aktarılmadı.";
                insert_raw("skipped", outcome.message);
            } else {
                const bool created = written.result == ItemResult::created;
                outcome.status = "success";
                outcome.outcome = created ? "created" : "updated";
                outcome.message = created ? "Yeni ürün aktarıldı." : "Ürün güncellendi.";
                if (written.warning) {
                    outcome.warning = written.warning;
                    warning = warning_line(outcome, *written.warning);
                }
                insert_raw("success", std::nullopt, warning);
            }
            if (careful) connection.execute(R"sql(RELEASE import_item)sql");
            importer.keep_item();
            if (warning) {
                ++counters.warning_items;
                if (result.first_warnings.size() < kListedWarnings)
                    result.first_warnings.push_back(std::move(*warning));
            }
            result.written_variants += written.variants;
            vat_added_ = vat_added_ || written.vat_added;
            counters.stock_unknown_variants += written.stock_unknown_variants;
            count(counters, outcome);
            list_item_outcome(result, std::move(outcome));
            return true;
        } catch (const std::exception& error) {
            outcome.status = "failed";
            outcome.outcome.reset();
            outcome.message = error.what();
        }
        if (careful) {
            // A failure of these two ends the run: the chunk can no longer be trusted.
            connection.execute(R"sql(ROLLBACK TO import_item)sql");
            connection.execute(R"sql(RELEASE import_item)sql");
        } else {
            // An engine that ended the transaction itself (a full disk) leaves no chunk.
            if (sqlite3_get_autocommit(connection.raw()) != 0) throw Error(*outcome.message);
            if (sqlite3_total_changes64(connection.raw()) != changes_before) {
                importer.drop_item();
                return false;
            }
        }
        importer.drop_item();
        try {
            insert_raw("failed", outcome.message);
        } catch (const std::exception& error) {
            outcome = failed_outcome(error.what());
        }
        count(counters, outcome);
        list_item_outcome(result, std::move(outcome));
        return true;
    }

    XmlMissingSummary skipped_policy(const BatchCounters& counters, std::string message) const {
        XmlMissingSummary summary;
        summary.previous_product_count = previous.last_successful_feed;
        summary.xml_product_count = counters.total_items;
        summary.message = std::move(message);
        return summary;
    }

    // The batch keeps where the feed's bytes could not be decoded; its products were
    // imported with U+FFFD in those places.
    static std::optional<std::string> decode_warning_text(const import::DecodeIssues* issues) {
        if (!issues || issues->count == 0) return std::nullopt;
        std::string offsets;
        for (const std::uint64_t offset : issues->offsets) {
            if (!offsets.empty()) offsets += ", ";
            offsets += std::to_string(offset);
        }
        if (issues->count > issues->offsets.size()) offsets += ", …";
        return fmt::format(
            "Uyarı: XML'de kodlaması çözülemeyen {} bayt dizisi U+FFFD (�) ile değiştirildi (bayt {}).",
            issues->count, offsets);
    }

    static std::optional<std::string> with_warning(const std::optional<std::string>& error,
                                                   const std::optional<std::string>& warning) {
        if (!warning) return error;
        if (!error) return warning;
        return *error + " " + *warning;
    }

    static std::string broken_feed_text(std::string_view error) {
        return fmt::format(
            "XML sonuna kadar okunamadı ({}). Hatadan önce okunan ürünler aktarıldı; eksik ürün politikası "
            "uygulanmadı.",
            error);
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
