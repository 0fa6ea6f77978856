#include "core/xml_import/feed_writer.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include "core/import/product_fields.hpp"
#include "core/import/product_node_reader.hpp"
#include "core/import/variant_preview.hpp"
#include "core/products/search_rows.hpp"
#include "core/text_bounds.hpp"
#include "core/xml_import/feed_read_ahead.hpp"
#include "core/xml_import/import_item.hpp"
#include "core/xml_import/import_run.hpp"
#include "core/xml_import/item_warnings.hpp"
#include "core/xml_import/run_retention.hpp"
#include "platform/clock.hpp"

namespace velmora::xml_import {

namespace {

using import::XmlImportItemOutcome;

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

// What the read-ahead made of a node: its raw item's mapped identity and payload hash, the
// outcome's identity, and the prepared item.
struct ItemAhead {
    std::optional<std::string> product_code;
    std::optional<std::string> variant_code;
    std::optional<std::string> group_code;
    std::string payload_hash;
    XmlImportItemOutcome outcome;
    PreparedItem item;
};

// A node read from the feed, kept until its chunk commits when it may be written a second
// time, with the time stamp its item was written with and its raw item's payload. Its first
// writing takes what was made of it ahead; a second writing makes that again.
struct FeedItem {
    import::XmlProductNode node;
    std::string stamp;
    std::string payload;
    std::optional<ItemAhead> ahead;
};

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
// which a node's buffers are freed once it is no longer held.
constexpr std::size_t kHeldBytesBudget = std::size_t{32} << 20;
constexpr std::size_t kLargeNodeBytes = std::size_t{1} << 20;

using ReadAhead = FeedReadAhead<FeedItem>;

std::string broken_feed_text(std::string_view error) {
    return fmt::format(
        "XML sonuna kadar okunamadı ({}). Hatadan önce okunan ürünler aktarıldı; eksik ürün politikası "
        "uygulanmadı.",
        error);
}

// The batch keeps where the feed's bytes could not be decoded; its products were
// imported with U+FFFD in those places.
std::optional<std::string> decode_warning_text(const import::DecodeIssues* issues) {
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

// One feed's nodes written on one connection, chunk by chunk, the search rows of each
// chunk's products and variants indexed in bulk before it commits. The nodes are read and
// prepared ahead on a thread of their own. They are held while they fit the budget, for a
// second writing of their chunk; past it the rest of the chunk takes the careful road at once.
class ChunkedWrite {
public:
    ChunkedWrite(const FeedWriter& writer, BatchCounters& counters, XmlImportResult& result)
        : writer_(writer),
          counters_(counters),
          result_(result),
          connection_(writer.pool.acquire()),
          in_memory_(connection_),
          search_rows_(connection_),
          decisions_(load_catalog_decisions(connection_, writer.config.id)),
          pruner_(connection_, writer.config.id, writer.batch_id),
          start_{counters, 0, {}, 0, pruner_.mark(), 0} {}

    //! Writes every node the reader gives; answers why reading stopped early, if it did.
    std::optional<std::string> write_nodes(import::ProductNodeReader& reader) {
        begin_chunk();
        importer_.emplace(
            connection_,
            ProductTarget{writer_.config.id, writer_.config.supplier_id, writer_.batch_id,
                          writer_.config.in_stock_quantity, writer_.config.prices_exclude_vat != 0},
            writer_.mappings, writer_.product_node_path, std::move(decisions_));
        ReadAhead ahead(
            reader, [this](FeedItem& item) { prepare_ahead(item); },
            [](const FeedItem& item) { return item.node.held_bytes() + item.payload.capacity(); },
            [](FeedItem& item) { item = FeedItem{}; }, {.large_slot = kLargeNodeBytes});
        ahead_ = &ahead;
        try {
            while (FeedItem* item = ahead.next()) {
                item->stamp = clock::now_rfc3339();
                ++counters_.total_items;
                write_node(*item);
                if (counters_.total_items % kImportChunkSize == 0) next_chunk();
            }
        } catch (...) {
            let_go_of_read_ahead();
            throw;
        }
        let_go_of_read_ahead();
        // A feed that cannot be read further (a markup error, or the file failing under the
        // reader) ends the node sequence: what was read before stays.
        if (ahead.read_error()) return broken_feed_text(*ahead.read_error());
        return std::nullopt;
    }

    //! Commits the last chunk, then removes what a shorter feed left of the runs before;
    //! a run that read no node writes nothing.
    void finish() {
        result_.hand_edits = importer_->hand_edit_summary();
        if (counters_.total_items == 0) {
            chunk_->rollback();
            search_rows_.forget_recorded();
            return;
        }
        write_batch_counters(connection_, writer_.batch_id, counters_);
        search_rows_.index_recorded();
        chunk_->commit();
        chunk_.reset();
        pruner_.remove_rest(connection_, kPrunedPerTransaction);
    }

    bool vat_added() const { return vat_added_; }

private:
    // Each chunk first removes older raw items, so its own take the pages they free.
    void begin_chunk() {
        chunk_.emplace(connection_, db::TransactionMode::Immediate);
        pruner_.remove(connection_, kPrunedPerChunk);
    }

    // The held nodes go with the read-ahead that holds their buffers.
    void let_go_of_read_ahead() {
        held_.clear();
        ahead_ = nullptr;
    }

    // One node on the chunk's road; an optimistic item that failed after writing sends the
    // chunk back to its start and through the careful road. A careful item is not held.
    void write_node(FeedItem& item) {
        if (careful_) {
            write_item(item, Road::careful);
            ahead_->give_back(&item);
            return;
        }
        held_.push_back(&item);
        if (!write_item(item, Road::optimistic)) {
            rewrite_chunk_carefully();
            return;
        }
        held_bytes_ += item.node.held_bytes();
        if (held_bytes_ > kHeldBytesBudget) careful_ = true;
    }

    // Back to the chunk's start, then its held nodes again, each in a savepoint.
    void rewrite_chunk_carefully() {
        chunk_->rollback();
        search_rows_.forget_recorded();
        importer_->rollback_chunk();
        counters_ = start_.counters;
        result_.items.resize(start_.items);
        result_.unlisted_items = start_.unlisted;
        result_.written_variants = start_.variants;
        result_.first_warnings.resize(start_.warnings);
        pruner_.restore(start_.pruned);
        begin_chunk();
        importer_->begin_chunk();
        for (FeedItem* kept : held_) {
            ++counters_.total_items;
            write_item(*kept, Road::careful);
        }
        careful_ = true;
    }

    // Commits the chunk and begins the next, where the run's figures now stand.
    void next_chunk() {
        write_batch_counters(connection_, writer_.batch_id, counters_);
        search_rows_.index_recorded();
        chunk_->commit();
        chunk_.reset();
        start_ = {
            counters_,      result_.items.size(),         result_.unlisted_items, result_.written_variants,
            pruner_.mark(), result_.first_warnings.size()};
        begin_chunk();
        importer_->begin_chunk();
        for (FeedItem* kept : held_) ahead_->give_back(kept);
        held_.clear();
        held_bytes_ = 0;
        careful_ = false;
    }

    // A node's raw item: the mapped identity, the payload and its hash.
    struct RawItem {
        std::int64_t batch_id;
        std::int64_t source_id;
        std::optional<std::string> product_code;
        std::optional<std::string> variant_code;
        std::optional<std::string> group_code;
        const std::string& payload;
        std::string payload_hash;
        const std::string& stamp;

        void insert(db::Connection& connection, std::string_view status,
                    const std::optional<std::string>& message,
                    const std::optional<std::string>& warning = std::nullopt) const;
    };

    void prepare_ahead(FeedItem& item) const;
    bool write_item(FeedItem& item, Road road);
    std::optional<std::string> settle_written(const WrittenItem& written, const RawItem& raw,
                                              XmlImportItemOutcome& outcome);
    void count_kept(const WrittenItem& written, std::optional<std::string> warning,
                    XmlImportItemOutcome outcome);

    const FeedWriter& writer_;
    BatchCounters& counters_;
    XmlImportResult& result_;
    db::Connection connection_;
    const TempStoreInMemory in_memory_;
    SearchRowsInBulk search_rows_;         // indexed before each chunk commits
    XmlImportCatalogDecisions decisions_;  // handed to the importer
    RunRowPruner pruner_;
    std::optional<db::Transaction> chunk_;
    std::optional<ItemImporter> importer_;
    ReadAhead* ahead_ = nullptr;   // while write_nodes runs
    std::vector<FeedItem*> held_;  // the chunk's items, the current one last
    std::size_t held_bytes_ = 0;
    bool careful_ = false;
    ChunkStart start_;
    bool vat_added_ = false;
};

// What an item needs no database for, made on the read-ahead's thread (or again on the
// writer's for a second writing): the payload, the mapped identity and the prepared item.
void ChunkedWrite::prepare_ahead(FeedItem& item) const {
    item.payload.clear();
    import::write_node_values_json(item.node, item.payload);
    import::MappedRow row = import::apply_field_mappings(item.node, writer_.mappings);
    ItemAhead& ahead = item.ahead.emplace();
    // The raw item keeps the mapped identity, before the extraction completes it.
    ahead.product_code = optional_value(row, "external_product_code");
    ahead.variant_code = optional_value(row, "external_variant_code");
    ahead.group_code = optional_value(row, "group_code");
    ahead.payload_hash = sha256_digest(item.payload);
    ahead.outcome = import::row_identity_fields("pending", row, std::nullopt);
    bound_identity(ahead.outcome);
    ahead.item = importer_->preparer().prepare(item.node, std::move(row));
}

// One node: its writes and its raw item. On the careful road inside one savepoint, so a
// failing item leaves nothing of itself behind but its raw item, marked failed, while the
// chunk goes on. On the optimistic road without one: an item that fails before it wrote
// anything is settled the same way, one that fails after answers false and is not
// counted, and the caller rolls the chunk back. The raw item is written once its status
// is known: its payload is never written twice.
bool ChunkedWrite::write_item(FeedItem& item, Road road) {
    if (!item.ahead) prepare_ahead(item);
    ItemAhead ahead = std::move(*item.ahead);
    item.ahead.reset();
    const RawItem raw{writer_.batch_id,
                      writer_.config.id,
                      std::move(ahead.product_code),
                      std::move(ahead.variant_code),
                      std::move(ahead.group_code),
                      item.payload,
                      std::move(ahead.payload_hash),
                      item.stamp};
    XmlImportItemOutcome outcome = std::move(ahead.outcome);
    const bool careful = road == Road::careful;
    const std::int64_t changes_before = sqlite3_total_changes64(connection_.raw());
    if (careful) connection_.execute(R"sql(SAVEPOINT import_item)sql");
    try {
        const WrittenItem written = importer_->write_prepared_item(std::move(ahead.item), item.stamp);
        std::optional<std::string> warning = settle_written(written, raw, outcome);
        if (careful) connection_.execute(R"sql(RELEASE import_item)sql");
        importer_->keep_item();
        count_kept(written, std::move(warning), std::move(outcome));
        return true;
    } catch (const std::exception& error) {
        outcome.status = "failed";
        outcome.outcome.reset();
        outcome.message = error.what();
    }
    if (careful) {
        // A failure of these two ends the run: the chunk can no longer be trusted.
        connection_.execute(R"sql(ROLLBACK TO import_item)sql");
        connection_.execute(R"sql(RELEASE import_item)sql");
    } else {
        // An engine that ended the transaction itself (a full disk) leaves no chunk.
        if (sqlite3_get_autocommit(connection_.raw()) != 0) throw Error(*outcome.message);
        if (sqlite3_total_changes64(connection_.raw()) != changes_before) {
            importer_->drop_item();
            return false;
        }
    }
    importer_->drop_item();
    try {
        raw.insert(connection_, "failed", outcome.message);
    } catch (const std::exception& error) {
        outcome = failed_outcome(error.what());
    }
    count(counters_, outcome);
    list_item_outcome(result_, std::move(outcome));
    return true;
}

void ChunkedWrite::RawItem::insert(db::Connection& connection, std::string_view status,
                                   const std::optional<std::string>& message,
                                   const std::optional<std::string>& warning) const {
    insert_settled_raw_import_item(connection, batch_id, source_id, product_code, variant_code, group_code,
                                   payload, payload_hash, status, message, stamp, warning);
}

// The outcome of a written item and its raw item; answers the item's warning line.
std::optional<std::string> ChunkedWrite::settle_written(const WrittenItem& written, const RawItem& raw,
                                                        XmlImportItemOutcome& outcome) {
    if (written.result == ItemResult::skipped) {
        outcome.status = "skipped";
        outcome.outcome = "skipped";
        outcome.message = "Reddedilen seçenek nedeniyle ürün aktarılmadı.";
        raw.insert(connection_, "skipped", outcome.message);
        return std::nullopt;
    }
    std::optional<std::string> warning;  // "product: reasons" of an item kept with a warning
    const bool created = written.result == ItemResult::created;
    outcome.status = "success";
    outcome.outcome = created ? "created" : "updated";
    outcome.message = created ? "Yeni ürün aktarıldı." : "Ürün güncellendi.";
    if (written.warning) {
        outcome.warning = written.warning;
        warning = warning_line(outcome, *written.warning);
    }
    raw.insert(connection_, "success", std::nullopt, warning);
    return warning;
}

// A kept item in the run's figures and answer.
void ChunkedWrite::count_kept(const WrittenItem& written, std::optional<std::string> warning,
                              XmlImportItemOutcome outcome) {
    if (warning) {
        ++counters_.warning_items;
        if (result_.first_warnings.size() < kListedWarnings)
            result_.first_warnings.push_back(std::move(*warning));
    }
    result_.written_variants += written.variants;
    vat_added_ = vat_added_ || written.vat_added;
    counters_.stock_unknown_variants += written.stock_unknown_variants;
    count(counters_, outcome);
    list_item_outcome(result_, std::move(outcome));
}

}  // namespace

FeedEnd FeedWriter::write_feed(import::XmlFeedFile& feed, BatchCounters& counters, XmlImportResult& result) {
    const auto variant_node_path = import::infer_variant_node_path(mappings, product_node_path);
    std::optional<import::ProductNodeReader> reader(import::open_product_node_reader(
        std::move(feed.reader), product_node_path,
        variant_node_path ? std::optional<std::string_view>(*variant_node_path) : std::nullopt));
    ChunkedWrite write(*this, counters, result);
    std::optional<std::string> read_failure = write.write_nodes(*reader);
    if (!read_failure && reader->error())
        read_failure = broken_feed_text(reader->error()->describe_with_offset());
    std::optional<std::string> decode_warning = decode_warning_text(reader->decode_issues());
    reader.reset();
    feed.remove_temp_file();
    write.finish();
    vat_added_ = vat_added_ || write.vat_added();
    return {read_failure, decode_warning};
}

}  // namespace velmora::xml_import
