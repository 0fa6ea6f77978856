/*
 * Shows what an import would make of the first products of a feed, and writes a feed's structure
 * analysis as JSON. simulate_xml_products settles the product node path, opens a reader over the
 * streamed or local feed, and passes each node through the import's own preparer until enough
 * products are built. Trouble that the reader reports on the way becomes a warning beside the
 * products already built.
 */
#include "commands/xml_sources/simulation.hpp"

#include <algorithm>

#include "core/import/product_fields.hpp"
#include "core/import/product_node_reader.hpp"
#include "core/xml_import/import_item.hpp"
#include "core/xml_sources/feed_stream.hpp"
#include "platform/error.hpp"
#include "platform/json_text.hpp"
#include "platform/text.hpp"
#include "records/json_writer.hpp"

// The analysis parts are written by the generic record writer.
namespace velmora::import {
VELMORA_RECORD(XmlNodeCandidate, path, count, depth, score, matched_fields)
VELMORA_RECORD(XmlFieldCandidate, path, name, repeat_count, item_percent)
VELMORA_RECORD(XmlSampleField, path, name, value, values, repeat_count)
}  // namespace velmora::import

namespace velmora {

namespace {

// The preview of one product node as the import prepares it; one the import would not take
// (no name) as written, with the preview's own warnings.
auto preview_product(const xml_import::ItemPreparer& preparer, import::XmlNode node,
                     std::span<const import::FieldMappingRule> rules, std::string_view product_node_path)
    -> import::XmlPreviewProduct {
    xml_import::PreparedItem item = preparer.prepare(node, import::apply_field_mappings(node, rules));
    // A refused item is still shown, so that the user can see what the feed holds and why it falls
    // short.
    if (item.failure) return import::build_xml_preview_product(node, rules, product_node_path);
    auto product = import::preview_of_rows(item.row, item.variants);
    // A VAT-exclusive price without a rate had the default added: a new variant stores it.
    for (std::size_t i = 0; i < product.variants.size() && i < item.prices.size(); ++i) {
        // Prices and variants are paired by index, and the loop stops at the shorter list. A rate
        // that the variant already has is left alone.
        if (item.prices[i].net_sale_price && !product.variants[i].tax_rate)
            product.variants[i].tax_rate = xml_import::kDefaultTaxRate;
    }
    // Added to the warnings already in the preview; the texts can be moved because item ends with
    // this call.
    for (std::string& reason : item.warnings.reasons()) product.warnings.push_back(std::move(reason));
    return product;
}

}  // namespace

std::size_t preview_product_count(std::optional<std::uint64_t> limit) {
    if (!limit) return 5;
    // A limit of 0 gives 1 and 50 gives 20. Clamping before the cast keeps a huge 64-bit limit
    // from being cut to a wrong small number where size_t is narrower.
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(*limit, 1, 20));
}

XmlPreview simulate_xml_products(const XmlSourceConfigRow& config,
                                 std::vector<import::FieldMappingRule> rules,
                                 std::optional<std::uint64_t> limit,
                                 const import::FeedFetchSettings& settings,
                                 const std::optional<std::string>& rival_price_path) {
    const import::FeedSource source = import::feed_source_of(config);
    const std::size_t wanted = preview_product_count(limit);

    std::string product_node_path;
    // A stored path of blanks only is treated as absent and leads to the analysis.
    if (config.product_node_path && !text::trim(*config.product_node_path).empty()) {
        product_node_path = *config.product_node_path;
    } else {
        const auto analysis = import::analyze_xml_structure(import::load_xml_source_text(source, settings));
        if (analysis.node_candidates.empty()) throw Error("XML içinde ürün node adayı bulunamadı.");
        product_node_path = analysis.node_candidates.front().path;
    }
    // Inferred before the rival price rule is added, so that this extra path cannot influence
    // which node is taken for the variant.
    const auto variant_node_path = import::infer_variant_node_path(rules, product_node_path);
    if (rival_price_path && !text::trim(*rival_price_path).empty()) {
        // Has to be added before the preparer is built and the first node is mapped, since both
        // work from these rules.
        rules.push_back({std::string(text::trim(*rival_price_path)), std::string(import::kRivalSalePriceKey),
                         std::nullopt});
    }

    // A URL feed is streamed so that reading stops the download after the last product
    // shown; a file feed is read in place.
    std::unique_ptr<import::ByteSource> stream;
    // A source marked as a URL but holding no address takes the other branch and leaves the
    // outcome to the loader.
    if (source.source_type == "url" && source.source_url) {
        stream = std::make_unique<xml_sources::StreamedFeed>(*source.source_url, settings.download_timeout,
                                                             settings.stall_timeout);
    } else {
        stream = std::move(import::download_xml_to_file(source, settings).reader);
    }
    auto reader = import::open_product_node_reader(
        std::move(stream), product_node_path,
        variant_node_path ? std::optional<std::string_view>(*variant_node_path) : std::nullopt);

    XmlPreview preview;
    preview.product_node_path = product_node_path;
    preview.variant_node_path = variant_node_path;
    // Each product's figures are settled by the import's own preparer, so that the preview
    // shows the prices, VAT and stock an import stores.
    xml_import::ProductTarget target;
    target.in_stock_quantity = config.in_stock_quantity;
    target.prices_exclude_vat = config.prices_exclude_vat != 0;
    const xml_import::ItemPreparer preparer(target, rules, product_node_path, {});
    // The count is tested before the next read, so with 5 wanted no sixth node is asked for.
    while (preview.products.size() < wanted) {
        auto node = import::next_product_node(reader);
        if (!node) break;
        preview.products.push_back(preview_product(preparer, *node, rules, product_node_path));
    }
    // A reader error matters only when the preview came up short. If the feed breaks before its
    // first product, this warning and the next both appear.
    if (preview.products.size() < wanted && reader.error())
        preview.warnings.push_back(reader.error()->describe());
    if (preview.products.empty())
        preview.warnings.push_back("Seçilen ürün node path ile örnek ürün bulunamadı.");
    return preview;
}

// Every key except warning is always written, whatever its value.
std::string write_xml_analysis_result(const import::XmlStructureAnalysis& analysis) {
    std::string out = "{\"sample_bytes\":";
    append_json(out, analysis.sample_bytes);
    out += ",\"suggested_product_node_path\":";
    append_json(out, analysis.suggested_product_node_path);
    out += ",\"suggested_variant_mode\":";
    append_json(out, analysis.suggested_variant_mode);
    out += ",\"suggested_variant_node_path\":";
    append_json(out, analysis.suggested_variant_node_path);
    out += ",\"variant_confidence\":";
    append_json(out, analysis.variant_confidence);
    out += ",\"confidence\":";
    append_json(out, analysis.confidence);
    out += ",\"node_candidates\":";
    append_json(out, analysis.node_candidates);
    out += ",\"field_candidates\":";
    append_json(out, analysis.field_candidates);
    out += ",\"sample_fields\":";
    append_json(out, analysis.sample_fields);
    // Each key brings its own leading comma, so leaving this one out still gives valid JSON.
    if (analysis.warning) {
        out += ",\"warning\":";
        append_json(out, *analysis.warning);
    }
    out += '}';
    return out;
}

}  // namespace velmora
