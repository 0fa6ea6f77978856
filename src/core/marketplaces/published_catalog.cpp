#include "core/marketplaces/published_catalog.hpp"

#include <fmt/format.h>

#include "core/catalog/catalog_keys.hpp"
#include "core/catalog/catalog_score.hpp"
#include "core/catalog/catalog_writes.hpp"
#include "core/marketplaces/published_product_keys.hpp"
#include "core/products/row_queries.hpp"
#include "platform/error.hpp"
#include "platform/http_client.hpp"
#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

constexpr std::size_t kMaxProductImages = 8;

std::optional<std::int64_t> first_id(db::Connection& connection, std::string_view sql, const auto&... args) {
    db::Statement stmt = connection.prepare(sql);
    stmt.bind_all(args...);
    if (!stmt.step()) return std::nullopt;
    return stmt.column_int64(0);
}

// The trimmed text, or none when absent or blank.
std::optional<std::string_view> trimmed_value(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    const std::string_view trimmed = text::trim(*value);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

// The local brand with the brand's catalogue key as it stands (an existing brand keeps
// its name and active flag), else a new one by the catalogue's save rule.
std::optional<std::int64_t> local_brand_id(db::Connection& connection,
                                           const std::optional<std::string>& brand, std::string_view now) {
    const auto trimmed = trimmed_value(brand);
    if (!trimmed) return std::nullopt;
    if (auto id =
            first_id(connection, R"sql(SELECT id FROM local_brands WHERE normalized_name = ? LIMIT 1)sql",
                     catalog::local_brand_key(*trimmed)))
        return id;
    return catalog::save_local_brand_row(connection, *trimmed, now);
}

// The local category of the path's levels joined as the catalogue joins them, else the
// path saved level by level, as the XML import saves it.
std::optional<std::int64_t> local_category_id(db::Connection& connection,
                                              const std::optional<std::string>& category,
                                              std::string_view now) {
    const auto trimmed = trimmed_value(category);
    if (!trimmed) return std::nullopt;
    const std::vector<std::string> levels = catalog::split_catalog_path(*trimmed);
    if (levels.empty()) return std::nullopt;
    std::string full_path;
    for (const std::string& level : levels) {
        if (!full_path.empty()) full_path += " > ";
        full_path += level;
    }
    if (auto id =
            first_id(connection, R"sql(SELECT id FROM local_categories WHERE normalized_path = ? LIMIT 1)sql",
                     catalog::local_category_key(full_path)))
        return id;
    return catalog::save_local_category_path(connection, full_path, now).id;
}

// Option N's name and value, none past the listing's pairs.
std::optional<std::string_view> option_name(const PublishedMarketplaceProduct& product, std::size_t n) {
    if (n >= product.option_pairs.size()) return std::nullopt;
    return std::string_view(product.option_pairs[n].first);
}
std::optional<std::string_view> option_value(const PublishedMarketplaceProduct& product, std::size_t n) {
    if (n >= product.option_pairs.size()) return std::nullopt;
    return std::string_view(product.option_pairs[n].second);
}

std::string marketplace_supplier_code(std::string_view marketplace_name) {
    return "MARKETPLACE-" + code_key(marketplace_name);
}

}  // namespace

MarketplaceImportSource prepare_marketplace_import_source(db::Connection& connection,
                                                          std::string_view marketplace_name,
                                                          std::string_view now) {
    const std::string name = fmt::format("{} Yayındaki Ürünler", marketplace_name);
    const std::string code = marketplace_supplier_code(marketplace_name);
    MarketplaceImportSource source;
    if (auto id = first_id(connection, R"sql(
            SELECT id FROM suppliers WHERE code = ? OR lower(trim(name)) = lower(trim(?)) ORDER BY id LIMIT 1
        )sql",
                           code, name)) {
        source.supplier_id = *id;
        connection.execute(R"sql(UPDATE suppliers SET is_active = 1, updated_at = ? WHERE id = ?)sql", now,
                           *id);
    } else {
        connection.execute(R"sql(
            INSERT INTO suppliers (name, code, website, is_active, created_at, updated_at)
            VALUES (?, ?, NULL, 1, ?, ?)
        )sql",
                           name, code, now, now);
        source.supplier_id = connection.last_insert_rowid();
    }
    if (auto id = first_id(
            connection,
            R"sql(SELECT id FROM xml_sources WHERE supplier_id = ? AND name = ? ORDER BY id LIMIT 1)sql",
            source.supplier_id, name)) {
        source.xml_source_id = *id;
        connection.execute(R"sql(UPDATE xml_sources SET is_active = 1, updated_at = ? WHERE id = ?)sql", now,
                           *id);
    } else {
        connection.execute(R"sql(
            INSERT INTO xml_sources (supplier_id, name, source_type, source_url, auth_type, variant_mode, is_active,
            created_at, updated_at) VALUES (?, ?, 'marketplace', NULL, 'none', 'marketplace', 1, ?, ?)
        )sql",
                           source.supplier_id, name, now, now);
        source.xml_source_id = connection.last_insert_rowid();
    }
    return source;
}

std::optional<LocalVariantMatch> match_local_variant(db::Connection& connection,
                                                     const PublishedMarketplaceProduct& product) {
    if (const auto barcode = trimmed_value(product.barcode)) {
        if (auto found = products::query_first_row<LocalVariantMatch>(connection, R"sql(
                SELECT v.product_id, v.id AS variant_id FROM product_variants v
                JOIN products p ON p.id = v.product_id LEFT JOIN xml_sources s ON s.id = p.xml_source_id
                WHERE v.barcode = ? AND (s.id IS NULL OR s.source_type <> 'marketplace')
                ORDER BY v.updated_at DESC, v.id DESC LIMIT 1
            )sql",
                                                                      *barcode))
            return found;
    }
    if (const auto sku = trimmed_value(product.stock_code)) {
        return products::query_first_row<LocalVariantMatch>(connection, R"sql(
            SELECT v.product_id, v.id AS variant_id FROM product_variants v
            JOIN products p ON p.id = v.product_id LEFT JOIN xml_sources s ON s.id = p.xml_source_id
            WHERE v.sku = ? AND (s.id IS NULL OR s.source_type <> 'marketplace')
            ORDER BY v.updated_at DESC, v.id DESC LIMIT 1
        )sql",
                                                            *sku);
    }
    return std::nullopt;
}

std::optional<std::int64_t> find_variant_by_match_field(db::Connection& connection, std::string_view field,
                                                        std::string_view value, std::int64_t product_id) {
    const std::string_view trimmed = text::trim(value);
    if (field != "barcode" && field != "sku" && field != "external_variant_code")
        throw Error("Desteklenmeyen varyant eşleştirme alanı.");
    if (trimmed.empty()) return std::nullopt;
    if (field == "barcode") {
        return first_id(
            connection,
            R"sql(SELECT id FROM product_variants WHERE product_id = ? AND barcode = ? LIMIT 1)sql",
            product_id, trimmed);
    }
    if (field == "sku") {
        return first_id(connection,
                        R"sql(SELECT id FROM product_variants WHERE product_id = ? AND sku = ? LIMIT 1)sql",
                        product_id, trimmed);
    }
    return first_id(connection, R"sql(
        SELECT id FROM product_variants WHERE product_id = ? AND external_variant_code = ? LIMIT 1
    )sql",
                    product_id, trimmed);
}

UpsertedPublishedProduct upsert_published_product(db::Connection& connection, std::string_view now,
                                                  const MarketplaceImportSource& source,
                                                  const PublishedMarketplaceProduct& product) {
    const std::string product_code = published_product_group_key(product);
    const std::optional<std::int64_t> brand_id = local_brand_id(connection, product.brand, now);
    const std::optional<std::int64_t> category_id = local_category_id(connection, product.category_name, now);

    UpsertedPublishedProduct out;
    if (auto id = first_id(connection, R"sql(
            SELECT id FROM products WHERE xml_source_id = ? AND external_product_code = ? ORDER BY id DESC LIMIT 1
        )sql",
                           source.xml_source_id, product_code)) {
        out.product_id = *id;
        connection.execute(R"sql(
            UPDATE products SET name = ?, description = ?, brand = ?, category_path = ?, local_brand_id = ?,
            local_category_id = ?, option_1_name = ?, option_2_name = ?, option_3_name = ?, status = 'active',
            last_seen_at = ?, updated_at = ? WHERE id = ?
        )sql",
                           product.title, product.description, product.brand, product.category_name, brand_id,
                           category_id, option_name(product, 0), option_name(product, 1),
                           option_name(product, 2), now, now, out.product_id);
    } else {
        connection.execute(R"sql(
            INSERT INTO products (supplier_id, xml_source_id, external_product_code, group_code, name, description,
            brand, category_path, local_brand_id, local_category_id, option_1_name, option_2_name, option_3_name,
            status, last_seen_at, created_at, updated_at)
            VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'active', ?, ?, ?)
        )sql",
                           source.supplier_id, source.xml_source_id, product_code,
                           product.product_main_id.value_or(product_code), product.title, product.description,
                           product.brand, product.category_name, brand_id, category_id,
                           option_name(product, 0), option_name(product, 1), option_name(product, 2), now,
                           now, now);
        out.product_id = connection.last_insert_rowid();
        out.product_created = true;
    }

    // Only web addresses become images.
    std::vector<std::string_view> images;
    for (const std::string& url : product.image_urls) {
        if (http::is_web_url(url)) images.push_back(url);
    }
    if (!images.empty()) {
        const std::int64_t stored = connection.query_int64(
            R"sql(SELECT COUNT(*) FROM product_images WHERE product_id = ? AND variant_id IS NULL)sql",
            out.product_id);
        if (stored == 0) {
            for (std::size_t i = 0; i < images.size() && i < kMaxProductImages; ++i) {
                connection.execute(R"sql(
                    INSERT INTO product_images (product_id, variant_id, image_url, sort_order, status, created_at)
                    VALUES (?, NULL, ?, ?, 'remote', ?)
                )sql",
                                   out.product_id, images[i], static_cast<std::int64_t>(i), now);
            }
        }
    }

    const std::optional<std::string> variant_code = published_marketplace_product_id(product);
    std::optional<std::int64_t> variant_id;
    if (product.barcode) {
        variant_id = find_variant_by_match_field(connection, "barcode", *product.barcode, out.product_id);
    } else if (product.stock_code) {
        variant_id = find_variant_by_match_field(connection, "sku", *product.stock_code, out.product_id);
    } else if (variant_code) {
        variant_id =
            find_variant_by_match_field(connection, "external_variant_code", *variant_code, out.product_id);
    }
    const double tax_rate = product.vat_rate.value_or(20.0);
    if (variant_id) {
        out.variant_id = *variant_id;
        connection.execute(R"sql(
            UPDATE product_variants SET external_variant_code = ?, sku = ?, barcode = ?, option_1_name = ?,
            option_1_value = ?, option_2_name = ?, option_2_value = ?, option_3_name = ?, option_3_value = ?,
            sale_price = ?, calculated_price = ?, currency = ?, tax_rate = ?, stock_quantity = ?, status = 'active',
            last_seen_at = ?, updated_at = ? WHERE id = ?
        )sql",
                           variant_code, product.stock_code, product.barcode, option_name(product, 0),
                           option_value(product, 0), option_name(product, 1), option_value(product, 1),
                           option_name(product, 2), option_value(product, 2), product.sale_price,
                           product.sale_price, product.currency, tax_rate, product.stock_quantity, now, now,
                           out.variant_id);
    } else {
        connection.execute(R"sql(
            INSERT INTO product_variants (product_id, external_variant_code, sku, barcode, option_1_name,
            option_1_value, option_2_name, option_2_value, option_3_name, option_3_value, sale_price,
            calculated_price, currency, tax_rate, stock_quantity, status, last_seen_at, created_at, updated_at)
            VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'active', ?, ?, ?)
        )sql",
                           out.product_id, variant_code, product.stock_code, product.barcode,
                           option_name(product, 0), option_value(product, 0), option_name(product, 1),
                           option_value(product, 1), option_name(product, 2), option_value(product, 2),
                           product.sale_price, product.sale_price, product.currency, tax_rate,
                           product.stock_quantity, now, now, now);
        out.variant_id = connection.last_insert_rowid();
    }

    if (!images.empty()) {
        const std::string_view first = text::trim(images.front());
        if (auto image_id = first_id(
                connection,
                R"sql(SELECT id FROM product_images WHERE product_id = ? AND variant_id = ? LIMIT 1)sql",
                out.product_id, out.variant_id)) {
            connection.execute(
                R"sql(UPDATE product_images SET image_url = ?, status = 'remote' WHERE id = ?)sql", first,
                *image_id);
        } else {
            connection.execute(R"sql(
                INSERT INTO product_images (product_id, variant_id, image_url, sort_order, status, created_at)
                VALUES (?, ?, ?, 0, 'remote', ?)
            )sql",
                               out.product_id, out.variant_id, first, now);
        }
    }
    return out;
}

void upsert_published_product_sync(db::Connection& connection, const PublishedSyncWrite& write) {
    const PublishedMarketplaceProduct* listed = write.product;
    const std::optional<double> sale_price = listed ? listed->sale_price : std::nullopt;
    const std::optional<std::int64_t> stock =
        listed ? std::optional<std::int64_t>(listed->stock_quantity) : std::nullopt;
    const std::optional<std::string_view> currency =
        listed ? std::optional<std::string_view>(listed->currency) : std::nullopt;
    const std::optional<std::string_view> listing_status =
        listed && listed->status ? std::optional<std::string_view>(*listed->status) : std::nullopt;
    const std::optional<std::string_view> last_seen =
        listed ? std::optional<std::string_view>(write.now) : std::nullopt;
    connection.execute(R"sql(
        INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, external_product_id,
        marketplace_sale_price, marketplace_stock_quantity, marketplace_currency, marketplace_listing_status,
        marketplace_last_seen_at, last_publish_status, last_publish_message, last_published_at, created_at,
        updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
        ON CONFLICT (product_id, marketplace_id) DO UPDATE SET
        marketplace_code = excluded.marketplace_code,
        external_product_id = COALESCE(excluded.external_product_id, external_product_id),
        marketplace_sale_price = COALESCE(excluded.marketplace_sale_price, marketplace_sale_price),
        marketplace_stock_quantity = COALESCE(excluded.marketplace_stock_quantity, marketplace_stock_quantity),
        marketplace_currency = COALESCE(excluded.marketplace_currency, marketplace_currency),
        marketplace_listing_status = COALESCE(excluded.marketplace_listing_status, marketplace_listing_status),
        marketplace_last_seen_at = COALESCE(excluded.marketplace_last_seen_at, marketplace_last_seen_at),
        last_publish_status = excluded.last_publish_status, last_publish_message = excluded.last_publish_message,
        last_published_at = excluded.last_published_at, updated_at = excluded.updated_at
    )sql",
                       write.product_id, write.marketplace_id, write.marketplace_code,
                       write.external_product_id, sale_price, stock, currency, listing_status, last_seen,
                       write.status, write.message, write.now, write.now, write.now);
}

PublishedProductRow process_published_product(db::Connection& connection,
                                              const PublishedImportContext& context,
                                              const PublishedMarketplaceProduct& product,
                                              PublishedImportCounters& counters) {
    if (published_product_is_inactive(product)) {
        ++counters.ignored_products;
        return build_published_product_row(product, "ignored", std::nullopt, std::nullopt,
                                           "Pazaryerindeki ürün pasif/arsiv durumunda görünüyor.");
    }
    if (const auto match = match_local_variant(connection, product)) {
        upsert_published_product_sync(
            connection, {.product_id = match->product_id,
                         .marketplace_id = context.marketplace_id,
                         .marketplace_code = context.marketplace_code,
                         .external_product_id = published_marketplace_product_id(product),
                         .product = &product,
                         .status = "matched",
                         .message = "Yayındaki ürün barkod/SKU ile mevcut ürün havuzuna bağlandı.",
                         .now = context.now});
        ++counters.auto_matched_variants;
        return build_published_product_row(product, "auto_matched", match->product_id, match->variant_id,
                                           "Barkod/SKU ile mevcut varyant bulundu.");
    }
    if (!context.create_missing) {
        ++counters.manual_review_products;
        return build_published_product_row(product, "manual_review", std::nullopt, std::nullopt,
                                           "Local ürün havuzunda barkod/SKU eşleşmesi bulunamadı.");
    }
    if (!context.source) throw Error("Pazaryeri import kaynağı hazırlanamadı.");
    const UpsertedPublishedProduct written =
        upsert_published_product(connection, context.now, *context.source, product);
    // In the listing's own savepoint: a product is never left without its sync row.
    upsert_published_product_sync(connection,
                                  {.product_id = written.product_id,
                                   .marketplace_id = context.marketplace_id,
                                   .marketplace_code = context.marketplace_code,
                                   .external_product_id = published_marketplace_product_id(product),
                                   .product = &product,
                                   .status = "imported",
                                   .message = "Yayındaki ürün yeni ürün olarak içeri alındı.",
                                   .now = context.now});
    if (written.product_created) ++counters.created_products;
    ++counters.created_variants;
    return build_published_product_row(product, "created", written.product_id, written.variant_id,
                                       "Barkod/SKU eşleşmesi bulunamadı; yeni ürün olarak açıldı.");
}

}  // namespace velmora::marketplace
