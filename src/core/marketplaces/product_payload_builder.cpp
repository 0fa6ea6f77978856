/*
 * Builds what a marketplace needs to list one product, from the catalogue of a profile and the
 * account settings in that profile's own database. The product's rows come first, because the
 * category they name selects the attribute mappings. Those mappings are then divided by source
 * field: some are filled once from the product, the others anew for each variant, and both kinds
 * pass through the same value lookup. A variant that fails a check throws, so the caller receives
 * a whole payload or none.
 */
#include "core/marketplaces/product_payload_builder.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/catalog/catalog_matching.hpp"
#include "core/catalog/source_fields.hpp"
#include "core/database/row_queries.hpp"
#include "core/marketplaces/answer_readers.hpp"
#include "core/marketplaces/marketplace_adapter.hpp"
#include "core/products/currency.hpp"
#include "core/products/marketplace_product_rows.hpp"
#include "core/text_utils.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"
#include "records/row_mapper.hpp"

namespace velmora::marketplace {

namespace {

// An attribute mapping joined to the category attribute it fills. The two flags belong to the
// category attribute, not to the mapping, and stay integers until build_attribute_payload compares
// them with 1.
struct PayloadAttributeMappingRow {
    std::string source_field;
    std::string marketplace_attribute_id;
    std::string marketplace_attribute_name;
    std::int64_t is_variant_attribute = 0;
    std::int64_t is_slicer = 0;
};
VELMORA_RECORD(PayloadAttributeMappingRow, source_field, marketplace_attribute_id, marketplace_attribute_name,
               is_variant_attribute, is_slicer)

struct ValueMappingTargetRow {
    // May be null on a row that was found: the payload then carries the marketplace's value name
    // without an id.
    std::optional<std::string> marketplace_value_id;
    std::string marketplace_value_name;
};
VELMORA_RECORD(ValueMappingTargetRow, marketplace_value_id, marketplace_value_name)

MarketplaceAttributePayload build_attribute_payload(const db::Pool& catalog, std::int64_t marketplace_id,
                                                    const std::string& category_id,
                                                    const PayloadAttributeMappingRow& mapping,
                                                    std::string value) {
    // The source text is matched as it stands, within one marketplace, category and attribute, so
    // the same text can lead to different marketplace values in two categories. This runs once for
    // every attribute value, variant by variant.
    const auto targets = db::query_rows<ValueMappingTargetRow>(catalog,
                                                               R"sql(
                                                               SELECT marketplace_value_id,
                                                               marketplace_value_name FROM
                                                               attribute_value_mappings
                                                               WHERE marketplace_id = ?
                                                               AND marketplace_category_id = ?
                                                               AND marketplace_attribute_id = ?
                                                               AND source_value = ? AND is_active = 1 LIMIT 1
                                                           )sql",
                                                               marketplace_id, category_id,
                                                               mapping.marketplace_attribute_id, value);
    // Moves `value` away, so the lookup that binds it has to come first.
    MarketplaceAttributePayload out{.marketplace_attribute_id = mapping.marketplace_attribute_id,
                                    .name = mapping.marketplace_attribute_name,
                                    .value = std::move(value),
                                    .marketplace_value_id = std::nullopt,
                                    .marketplace_value_name = std::nullopt,
                                    .is_variant_attribute = mapping.is_variant_attribute == 1,
                                    .is_slicer = mapping.is_slicer == 1};
    // A value without a mapping is no error: the source text goes out alone and both marketplace
    // value fields stay empty.
    if (!targets.empty()) {
        out.marketplace_value_id = targets.front().marketplace_value_id;
        out.marketplace_value_name = targets.front().marketplace_value_name;
    }
    return out;
}

}  // namespace

std::string require_text(const std::optional<std::string>& value, std::string_view label) {
    // The trimmed copy is moved out of the helper's own optional; `value` itself is left as it
    // was.
    if (auto trimmed = non_empty_trimmed_text(value)) return std::move(*trimmed);
    throw Error(fmt::format("{} eksik.", label));
}

// The codes in the message are written out by hand, so a currency added to is_known_currency has
// to be added to this text too.
void require_known_currency(std::string_view currency) {
    if (!products::is_known_currency(currency))
        throw Error(fmt::format("Para birimi \"{}\" tanınmıyor; TRY, USD veya EUR olmalı.", currency));
}

// Takes the active link once and hands it on, so the catalogue and the account defaults come from
// one profile even if another is activated during the build.
MarketplaceProductPayload build_marketplace_product_payload(const AppState& state, std::int64_t product_id,
                                                            std::int64_t marketplace_id) {
    return build_marketplace_product_payload(state, state.active_catalog_link(), product_id, marketplace_id);
}

namespace {

// The product's rows as the catalogue holds them.
struct PayloadSource {
    PayloadProductRow product;
    std::vector<PayloadVariantRow> variants;
    std::vector<std::string> image_urls;
    // Looked up by a mapping's `source_field`, for the product or for one variant id.
    catalog::SourceValues values;
};

// Runs its reads on one connection, one after the other: braced initialisers are evaluated in the
// order written.
PayloadSource load_payload_source(const db::Pool& catalog, std::int64_t product_id,
                                  std::int64_t marketplace_id) {
    db::Connection connection = catalog.acquire();
    std::optional<PayloadProductRow> found = load_payload_product(connection, product_id, marketplace_id);
    // The row depends on the marketplace too, so a product that exists still ends here when its
    // category or brand mapping for that marketplace is missing.
    if (!found) throw Error(std::string(db::kNoRowText));
    return {.product = std::move(*found),
            .variants = load_payload_variants(connection, product_id),
            .image_urls = load_payload_image_urls(connection, product_id),
            .values = catalog::load_source_values(connection, product_id)};
}

// The inner join drops a mapping whose attribute the category does not list. The sort order
// carries over to the payload: attributes flagged 0 come before those flagged 1, and by name
// within each group.
std::vector<PayloadAttributeMappingRow> load_attribute_mappings(const db::Pool& catalog,
                                                                std::int64_t marketplace_id,
                                                                const std::string& category_id) {
    return db::query_rows<PayloadAttributeMappingRow>(catalog,
                                                      R"sql(
                                                   SELECT am.source_field, am.marketplace_attribute_id,
                                                   mca.name AS marketplace_attribute_name,
                                                   mca.is_variant_attribute, mca.is_slicer FROM
                                                   attribute_mappings am
                                                   JOIN marketplace_category_attributes mca
                                                   ON mca.marketplace_id = am.marketplace_id
                                                   AND mca.marketplace_category_id =
                                                   am.marketplace_category_id AND mca.marketplace_attribute_id
                                                   = am.marketplace_attribute_id WHERE am.marketplace_id = ?
                                                   AND am.marketplace_category_id = ? AND am.is_active = 1
                                                   ORDER BY mca.is_variant_attribute, mca.name
                                               )sql",
                                                      marketplace_id, category_id);
}

// The product's own fields, and the attributes that take their value from the product.
MarketplaceProductPayload product_part(const db::Pool& catalog, std::int64_t marketplace_id,
                                       const PayloadSource& source,
                                       const std::vector<PayloadAttributeMappingRow>& mappings) {
    const PayloadProductRow& product = source.product;
    MarketplaceProductPayload payload;
    payload.product_id = product.id;
    payload.name = product.name;
    payload.description = product.description;
    payload.brand = product.brand;
    payload.marketplace_brand_id = product.marketplace_brand_id;
    payload.category_path = product.category_path;
    payload.marketplace_category_id = product.marketplace_category_id;
    payload.product_main_id = product.product_main_id.value_or(std::string());
    // A mapping takes its value from where its source field lives: the product, or each variant.
    for (const auto& mapping : mappings) {
        // The source field decides the side, not the marketplace's `is_variant_attribute` flag: an
        // attribute flagged 1 but fed from a product field is added here, once. variant_part makes
        // the opposite test, so a mapping is used on one side only.
        if (catalog::is_variant_attribute_field(mapping.source_field)) continue;
        // A mapping whose field has no value is passed over, and its attribute is absent from the
        // payload.
        if (auto value = source.values.product_value(mapping.source_field)) {
            payload.attributes.push_back(build_attribute_payload(
                catalog, marketplace_id, product.marketplace_category_id, mapping, std::move(*value)));
        }
    }
    for (const std::string& url : source.image_urls)
        payload.images.push_back(MarketplaceImagePayload{.url = url});
    return payload;
}

// The account's delivery time ("delivery_time", as the form keeps it: text or a number) in
// whole days from 1 to 365; any other value names none, and none is sent.
std::optional<std::int64_t> delivery_days(const std::optional<std::string>& settings) {
    if (!settings) return std::nullopt;
    // With exceptions turned off, malformed text gives a discarded value; that is not an object,
    // so it ends as no delivery time.
    const Json parsed = Json::parse(*settings, nullptr, false);
    const Json* value = parsed.is_object() ? json_member(parsed, "delivery_time") : nullptr;
    if (!value) return std::nullopt;
    std::int64_t days = 0;
    // A number written with a fraction, 3.0 included, is a float to the parser and takes the last
    // branch, which answers none.
    if (value->is_number_integer()) {
        days = value->get<std::int64_t>();
    } else if (value->is_string()) {
        const std::string_view text = text::trim(value->get_ref<const std::string&>());
        // At most three characters, all digits, so the conversion below can neither throw nor
        // overflow. "007" gives 7, while "0007", "+5" and "2-3" are refused.
        if (text.empty() || text.size() > 3 ||
            !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        days = std::stoll(std::string(text));
    } else {
        return std::nullopt;
    }
    // Needed for both forms: the text "000" or "999" passes the digit test, and a JSON number may
    // be negative or huge.
    if (days < 1 || days > 365) return std::nullopt;
    return days;
}

// The defaults of the marketplace's newest active account.
void apply_account_defaults(const ActiveCatalogLink& link, std::int64_t marketplace_id,
                            MarketplaceProductPayload& payload) {
    std::optional<std::string> settings;
    {
        // The block lets go of the statement and the connection before the settings are parsed.
        // Accounts are read through the link's own pool, not the catalogue's.
        db::Connection connection = link.pool.acquire();
        db::Statement statement = connection.prepare(
            R"sql(
                SELECT settings FROM marketplace_accounts WHERE marketplace_id = ? AND is_active = 1
                ORDER BY updated_at DESC, id DESC LIMIT 1
            )sql");
        statement.bind_all(marketplace_id);
        // No active account and a null settings column look the same from here on: `settings`
        // stays empty.
        if (statement.step()) settings = statement.column_optional_text(0);
    }
    // Unreadable settings are reported by this call; delivery_days would quietly answer none for
    // the same text, so it cannot stand in for this check.
    const MarketplaceProductDefaults defaults = parse_marketplace_product_defaults(settings);
    payload.delivery_duration = delivery_days(settings);
    payload.default_cargo_company_id = defaults.default_cargo_company_id;
    payload.default_dimensional_weight = defaults.default_dimensional_weight;
    payload.default_vat_rate = defaults.default_vat_rate;
}

// One variant with the attributes that take their value from it; refused without its codes,
// a positive price or a known currency.
MarketplaceVariantPayload variant_part(const db::Pool& catalog, std::int64_t marketplace_id,
                                       const std::string& category_id, const PayloadVariantRow& variant,
                                       const catalog::SourceValues& values,
                                       const std::vector<PayloadAttributeMappingRow>& mappings) {
    // Attributes are gathered before the checks, so a variant refused below has already cost its
    // value lookups.
    std::vector<MarketplaceAttributePayload> attributes;
    for (const auto& mapping : mappings) {
        if (!catalog::is_variant_attribute_field(mapping.source_field)) continue;
        if (auto value = values.variant_value(mapping.source_field, variant.id)) {
            attributes.push_back(
                build_attribute_payload(catalog, marketplace_id, category_id, mapping, std::move(*value)));
        }
    }
    // The order of the checks decides which message is seen: a variant lacking both its SKU and
    // its price reports the SKU.
    std::string sku = require_text(variant.sku, "SKU");
    std::string barcode = require_text(variant.barcode, "Barkod");
    // Written as a negated `> 0` so that NaN is refused along with 0 and negative prices; `<= 0`
    // would let NaN through.
    if (!variant.sale_price || !(*variant.sale_price > 0)) throw Error("Satış fiyatı geçersiz.");
    // With this flag set the quantity is no real figure, so the variant is stopped before it is
    // copied.
    if (variant.stock_unknown != 0) throw Error("Stok bilinmiyor.");
    require_known_currency(variant.currency);
    // Tax rate and weight are the variant's own, empty or not. The account defaults travel beside
    // them on the payload and are not merged in here.
    return {.variant_id = variant.id,
            .sku = std::move(sku),
            .barcode = std::move(barcode),
            .option_1_name = variant.option_1_name,
            .option_1_value = variant.option_1_value,
            .option_2_name = variant.option_2_name,
            .option_2_value = variant.option_2_value,
            .option_3_name = variant.option_3_name,
            .option_3_value = variant.option_3_value,
            .sale_price = *variant.sale_price,
            .currency = variant.currency,
            .stock_quantity = variant.stock_quantity,
            .tax_rate = variant.tax_rate,
            .dimensional_weight = variant.desi,
            .attributes = std::move(attributes)};
}

}  // namespace

MarketplaceProductPayload build_marketplace_product_payload(const AppState& state,
                                                            const ActiveCatalogLink& link,
                                                            std::int64_t product_id,
                                                            std::int64_t marketplace_id) {
    const db::Pool catalog = resolve_catalog_database(state, link);
    const PayloadSource source = load_payload_source(catalog, product_id, marketplace_id);
    // A reference into `source`, which has to stay alive and unchanged until the variants are
    // built.
    const std::string& category_id = source.product.marketplace_category_id;
    const auto mappings = load_attribute_mappings(catalog, marketplace_id, category_id);
    MarketplaceProductPayload payload = product_part(catalog, marketplace_id, source, mappings);
    apply_account_defaults(link, marketplace_id, payload);
    // The first variant that throws ends the whole build. Without variant rows the loop does
    // nothing and the payload goes back with an empty list.
    for (const PayloadVariantRow& variant : source.variants)
        payload.variants.push_back(
            variant_part(catalog, marketplace_id, category_id, variant, source.values, mappings));
    return payload;
}

}  // namespace velmora::marketplace
