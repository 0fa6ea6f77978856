#pragma once
// Reading XML sources and their field mappings back from the profile database: the full
// source row the interface shows, the settings an analysis, a preview or an import run
// work from, and the two forms of a source's field mappings. Every function runs one
// statement on the pool it is given and writes nothing; database errors pass with the
// driver's text.
//
//   XmlSourceConfigRow config = load_xml_source_config(state.active_pool(), source_id);
//   std::vector<import::FieldMappingRule> rules = load_simulation_mappings(pool, source_id);

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/database/connection.hpp"
#include "core/import/mapping_vocabulary.hpp"
#include "records/record.hpp"
#include "records/rows/xml_rows.hpp"

namespace velmora {

//! The settings of one source that the feed loaders, previews, analyses, the health
//! report and the import run need. Internal, never sent to the interface.
struct XmlSourceConfigRow {
    std::int64_t id = 0;
    std::int64_t supplier_id = 0;
    std::string source_type;
    std::optional<std::string> source_url;
    std::optional<std::string> file_path;
    std::optional<std::string> product_node_path;
    std::string missing_product_policy;
    std::int64_t missing_grace_days = 0;
    double missing_drop_threshold_percent = 0.0;
    std::int64_t missing_send_stock_zero = 0;
    std::int64_t missing_auto_passive = 0;
    std::string price_stock_update_policy;
    //! The stock an "in stock" word stands for; absent when the seller gave none.
    std::optional<std::int64_t> in_stock_quantity;
    std::int64_t prices_exclude_vat = 0;
};
VELMORA_RECORD(XmlSourceConfigRow, id, supplier_id, source_type, source_url, file_path, product_node_path,
               missing_product_policy, missing_grace_days, missing_drop_threshold_percent,
               missing_send_stock_zero, missing_auto_passive, price_stock_update_policy, in_stock_quantity,
               prices_exclude_vat)

//! One URL source as the duplicate-URL test of source creation reads it.
struct XmlSourceBrief {
    std::int64_t id = 0;
    std::string name;
    std::optional<std::string> source_url;
};
VELMORA_RECORD(XmlSourceBrief, id, name, source_url)

//! One source with its computed counts; throws `db::kNoRowText` when no source has the
//! id or its supplier row is missing.
XmlSourceRow get_xml_source_item(const db::Pool& pool, std::int64_t source_id);

//! Every source, newest `created_at` first, then the higher id.
std::vector<XmlSourceRow> list_xml_source_rows(const db::Pool& pool);

//! The settings of one source; throws `db::kNoRowText` when no source has the id.
XmlSourceConfigRow load_xml_source_config(const db::Pool& pool, std::int64_t source_id);

//! Every "url" source with a URL, in the order the database gives them (on the caller's
//! connection, so the test and the insert can share one transaction).
std::vector<XmlSourceBrief> load_url_source_briefs(db::Connection& connection);

//! The source's mappings by `target_field`, then `id`; empty for an unknown id.
std::vector<FieldMappingRow> load_field_mappings(const db::Pool& pool, std::int64_t source_id);

//! The source's mappings as extraction rules, in saved (`id`) order, taken as stored.
std::vector<import::FieldMappingRule> load_simulation_mappings(const db::Pool& pool, std::int64_t source_id);

}  // namespace velmora
