#pragma once
// Preview of the products an import would make of the first nodes of a feed, and the JSON
// form of a feed's structure analysis.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/import/feed_fetch.hpp"
#include "core/import/mapping_vocabulary.hpp"
#include "core/import/variant_preview.hpp"
#include "core/import/xml_analysis.hpp"
#include "core/xml_sources/source_rows.hpp"
#include "records/record.hpp"

namespace velmora {

//! The preview of a feed: the paths used, the first products and feed-level warnings.
struct XmlPreview {
    std::string product_node_path;
    std::optional<std::string> variant_node_path;
    std::vector<import::XmlPreviewProduct> products;
    std::vector<std::string> warnings;
};
VELMORA_RECORD(XmlPreview, product_node_path, variant_node_path, products, warnings)

//! Products previewed for a limit: 5 when absent, else the limit bounded to 1..20.
std::size_t preview_product_count(std::optional<std::uint64_t> limit);

//! Builds up to `preview_product_count(limit)` preview products from the source's feed.
//! Without a stored product node path the feed is analysed first and its best candidate
//! used. Only as many product nodes are read as are shown: a URL feed is streamed and its
//! download stopped once the last one is read. Throws `velmora::Error` with the loader's
//! or the client's text. With `rival_price_path`, every variant also shows the price that
//! path holds (`rival_sale_price`), read as a mapping of that path would read it.
XmlPreview simulate_xml_products(const XmlSourceConfigRow& config,
                                 std::vector<import::FieldMappingRule> rules,
                                 std::optional<std::uint64_t> limit,
                                 const import::FeedFetchSettings& settings = {},
                                 const std::optional<std::string>& rival_price_path = std::nullopt);

//! The analysis as the interface reads it: its fields in order, `warning` only when the
//! feed was not read to its end.
std::string write_xml_analysis_result(const import::XmlStructureAnalysis& analysis);

}  // namespace velmora
