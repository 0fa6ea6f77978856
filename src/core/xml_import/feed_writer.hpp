#pragma once
// The items of a run's feed written chunk by chunk on one connection: each chunk of
// kImportChunkSize nodes in one transaction, which first removes older rows of the
// source's earlier runs (run_retention.hpp). A chunk's items are written without a
// savepoint each; an item that fails after writing rolls the chunk back, and the chunk is
// written again from its held nodes, each item in its own savepoint.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/database/connection.hpp"
#include "core/import/feed_fetch.hpp"
#include "core/import/mapping_vocabulary.hpp"
#include "core/xml_import/import_batches.hpp"
#include "core/xml_import/import_results.hpp"
#include "core/xml_sources/source_rows.hpp"

namespace velmora::xml_import {

//! How reading a feed ended: why it stopped early, and what its decoding replaced.
struct FeedEnd {
    std::optional<std::string> read_failure;
    std::optional<std::string> decode_warning;
};

//! The writing of one run's feed into the batch `batch_id`.
struct FeedWriter {
    FeedWriter(const db::Pool& pool, const XmlSourceConfigRow& config,
               const std::vector<import::FieldMappingRule>& mappings, const std::string& product_node_path,
               std::int64_t batch_id)
        : pool(pool),
          config(config),
          mappings(mappings),
          product_node_path(product_node_path),
          batch_id(batch_id) {}

    const db::Pool& pool;
    const XmlSourceConfigRow& config;
    const std::vector<import::FieldMappingRule>& mappings;
    const std::string& product_node_path;
    std::int64_t batch_id;

    //! Reads the feed to its end and writes its items, counting them in `counters` and
    //! listing them in `result`; the feed's temporary file is removed.
    FeedEnd write_feed(import::XmlFeedFile& feed, BatchCounters& counters, XmlImportResult& result);

    //! Whether a sale price was stored with the VAT its feed left out.
    bool vat_added() const { return vat_added_; }

private:
    bool vat_added_ = false;  // a sale price was stored with the VAT its feed left out
};

}  // namespace velmora::xml_import
