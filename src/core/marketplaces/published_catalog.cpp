/*
 * Turns marketplace listings into rows of the local catalogue and of the product's sync record. An
 * import first gets its supplier and source ids, which the writer puts on the products it inserts.
 * For a listing the writer settles brand and category, then product, product images, variant and
 * variant image, in that order because later rows carry ids from earlier ones. What it learns goes
 * into layered maps, so the caller must match begin, keep and drop to its transactions or
 * savepoints. Sync rows are built, merged and written separately and share no state with the
 * writer.
 */
#include "core/marketplaces/published_catalog.hpp"

#include <fmt/format.h>

#include <algorithm>

#include "core/catalog/catalog_keys.hpp"
#include "core/catalog/catalog_score.hpp"
#include "core/catalog/catalog_writes.hpp"
#include "core/database/row_queries.hpp"
#include "core/marketplaces/published_product_keys.hpp"
#include "platform/error.hpp"
#include "platform/http_client.hpp"
#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

// Limits the images stored for the product itself: a listing with 12 web images gives 8 rows, with
// sort_order 0 to 7. The variant's own image is written apart from this limit.
constexpr std::size_t kMaxProductImages = 8;

// Runs the query and reads only the first column of the first row, so the id has to be selected
// first and the SQL decides which of several rows wins.
std::optional<std::int64_t> first_id(db::Connection& connection, std::string_view sql, const auto&... args) {
    db::Statement stmt = connection.prepare(sql);
    stmt.bind_all(args...);
    if (!stmt.step()) return std::nullopt;
    return stmt.column_int64(0);
}

// The trimmed text, or none when absent or blank.
std::optional<std::string_view> trimmed_value(const std::optional<std::string>& value) {
    // The result is a view into the caller's string and is valid only as long as that string is;
    // trimmed_text makes a copy for values that must be kept.
    if (!value) return std::nullopt;
    const std::string_view trimmed = text::trim(*value);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

std::optional<std::string> trimmed_text(const std::optional<std::string>& value) {
    const auto trimmed = trimmed_value(value);
    return trimmed ? std::optional<std::string>(*trimmed) : std::nullopt;
}

// Option N's name and value, none past the listing's pairs.
std::optional<std::string_view> option_name(const PublishedMarketplaceProduct& product, std::size_t n) {
    // N counts from zero. A listing with two option pairs answers none for n = 2, which leaves the
    // third option's columns without a value.
    if (n >= product.option_pairs.size()) return std::nullopt;
    return std::string_view(product.option_pairs[n].first);
}
std::optional<std::string_view> option_value(const PublishedMarketplaceProduct& product, std::size_t n) {
    if (n >= product.option_pairs.size()) return std::nullopt;
    return std::string_view(product.option_pairs[n].second);
}

// The code is built from the marketplace name alone, so the same name leads back to the same
// supplier on the next import.
std::string marketplace_supplier_code(std::string_view marketplace_name) {
    return "MARKETPLACE-" + code_key(marketplace_name);
}

}  // namespace

// Works in two find-or-insert steps, supplier before source, because the source row is looked up
// and stored under the supplier's id.
MarketplaceImportSource prepare_marketplace_import_source(db::Connection& connection,
                                                          std::string_view marketplace_name,
                                                          std::string_view now) {
    const std::string name = fmt::format("{} Yayındaki Ürünler", marketplace_name);
    const std::string code = marketplace_supplier_code(marketplace_name);
    MarketplaceImportSource source;
    // Either the code or the name is enough, so a supplier whose name was edited is still found by
    // its code. If several rows qualify, the lowest id is taken.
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
        // The id must be read here, before the source insert below replaces the connection's last
        // row id.
        source.supplier_id = connection.last_insert_rowid();
    }
    // The search stays within the supplier and compares the name as it is, without the trimming
    // and case folding used for the supplier.
    if (auto id = first_id(
            connection,
            R"sql(SELECT id FROM xml_sources WHERE supplier_id = ? AND name = ? ORDER BY id LIMIT 1)sql",
            source.supplier_id, name)) {
        source.xml_source_id = *id;
        connection.execute(R"sql(UPDATE xml_sources SET is_active = 1, updated_at = ? WHERE id = ?)sql", now,
                           *id);
    } else {
        // The source type 'marketplace' matters beyond this row: match_local_variant uses it to
        // leave imported products out of its matches.
        connection.execute(R"sql(
            INSERT INTO xml_sources (supplier_id, name, source_type, source_url, auth_type, variant_mode, is_active,
            created_at, updated_at) VALUES (?, ?, 'marketplace', NULL, 'none', 'marketplace', 1, ?, ?)
        )sql",
                           source.supplier_id, name, now, now);
        source.xml_source_id = connection.last_insert_rowid();
    }
    return source;
}

// Tries the barcode first and goes on to the SKU when the listing gives no barcode key or no local
// variant has that barcode.
std::optional<LocalVariantMatch> match_local_variant(db::Connection& connection,
                                                     const PublishedMarketplaceProduct& product) {
    // Codes match as a seller reads them: blanks, leading zeros and letter case aside.
    if (const auto barcode = variant_code_match_key(product.barcode)) {
        // The stored barcode is trimmed, lowercased and stripped of leading zeros before it is
        // compared: " 00AB12 " becomes "ab12", so the key must have that same form. The left join
        // with the null test keeps products that have no source; the type comparison alone would
        // drop them, since comparing with NULL is not true.
        if (auto found = db::query_first_row<LocalVariantMatch>(connection, R"sql(
                SELECT v.product_id, v.id AS variant_id FROM product_variants v
                JOIN products p ON p.id = v.product_id LEFT JOIN xml_sources s ON s.id = p.xml_source_id
                WHERE ltrim(lower(trim(v.barcode)), '0') = ? AND (s.id IS NULL OR s.source_type <> 'marketplace')
                ORDER BY v.updated_at DESC, v.id DESC LIMIT 1
            )sql",
                                                                *barcode))
            return found;
    }
    // Same normalising and the same source rule as for the barcode, applied to the SKU column.
    if (const auto sku = variant_code_match_key(product.stock_code)) {
        return db::query_first_row<LocalVariantMatch>(connection, R"sql(
            SELECT v.product_id, v.id AS variant_id FROM product_variants v
            JOIN products p ON p.id = v.product_id LEFT JOIN xml_sources s ON s.id = p.xml_source_id
            WHERE ltrim(lower(trim(v.sku)), '0') = ? AND (s.id IS NULL OR s.source_type <> 'marketplace')
            ORDER BY v.updated_at DESC, v.id DESC LIMIT 1
        )sql",
                                                      *sku);
    }
    return std::nullopt;
}

std::optional<std::int64_t> find_variant_by_match_field(db::Connection& connection, std::string_view field,
                                                        std::string_view value, std::int64_t product_id) {
    const std::string_view trimmed = text::trim(value);
    // The field is checked before the blank test, so an unsupported field throws even when the
    // value is blank.
    if (field != "barcode" && field != "sku" && field != "external_variant_code")
        throw Error("Desteklenmeyen varyant eşleştirme alanı.");
    if (trimmed.empty()) return std::nullopt;
    // Only the given value is trimmed. The stored column is compared as it stands, case and
    // leading zeros included, unlike in match_local_variant.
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
    // The check above leaves external_variant_code as the only field that can get here.
    return first_id(connection, R"sql(
        SELECT id FROM product_variants WHERE product_id = ? AND external_variant_code = ? LIMIT 1
    )sql",
                    product_id, trimmed);
}

// Serves both a product matched by hand and the writer's upsert, so a change to the columns here
// affects both. The caller must make sure the variant does not exist yet, as nothing here looks
// for one.
std::int64_t add_published_variant(db::Connection& connection, std::string_view now, std::int64_t product_id,
                                   const PublishedMarketplaceProduct& product) {
    // The listing's sale price fills both sale_price and calculated_price, and the one time stamp
    // fills last seen, created and updated. Only the first three option pairs have columns;
    // further pairs are not stored.
    connection.execute(R"sql(
        INSERT INTO product_variants (product_id, external_variant_code, sku, barcode, option_1_name,
        option_1_value, option_2_name, option_2_value, option_3_name, option_3_value, sale_price,
        calculated_price, currency, tax_rate, stock_quantity, status, last_seen_at, created_at, updated_at)
        VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'active', ?, ?, ?)
    )sql",
                       product_id, trimmed_text(published_marketplace_product_id(product)),
                       trimmed_text(product.stock_code), trimmed_text(product.barcode),
                       option_name(product, 0), option_value(product, 0), option_name(product, 1),
                       option_value(product, 1), option_name(product, 2), option_value(product, 2),
                       product.sale_price, product.sale_price, product.currency,
                       product.vat_rate.value_or(20.0), product.stock_quantity, now, now, now);
    return connection.last_insert_rowid();
}

// The connection is held by reference and must outlive the writer. One time stamp serves the whole
// run, which is what lets write_product skip an update whose values have not changed.
PublishedCatalogWriter::PublishedCatalogWriter(db::Connection& connection, std::string now,
                                               MarketplaceImportSource source, bool fresh)
    : connection_(connection), now_(std::move(now)), source_(source), fresh_(fresh) {}

void PublishedCatalogWriter::forget() {
    // Clearing empties the layers but keeps their number, so a keep or drop that belongs to an
    // earlier begin still has its layer to act on.
    layered([](auto& map) { map.clear(); });
    // Another connection may have added products to the source, so a product missing from the maps
    // has to be looked up in the database from now on.
    fresh_ = false;
}

// The local brand with the brand's catalogue key as it stands (an existing brand keeps
// its name and active flag), else a new one by the catalogue's save rule.
std::optional<std::int64_t> PublishedCatalogWriter::brand_id(const std::optional<std::string>& brand) {
    const auto trimmed = trimmed_value(brand);
    if (!trimmed) return std::nullopt;
    // The cache is keyed by the text as the listing gives it, before trimming. " Acme" and "Acme"
    // are two entries, but both lead to the id found for the trimmed name.
    if (const auto* known = brands_.find(*brand)) return *known;
    std::optional<std::int64_t> id =
        first_id(connection_, R"sql(SELECT id FROM local_brands WHERE normalized_name = ? LIMIT 1)sql",
                 catalog::local_brand_key(*trimmed));
    if (!id) id = catalog::save_local_brand_row(connection_, *trimmed, now_);
    // Recorded in the top layer, so if the transaction that inserted the brand is rolled back and
    // the layer dropped, the id goes with it.
    brands_.edit(*brand) = id;
    return id;
}

// The local category of the path's levels joined as the catalogue joins them, else the
// path saved level by level, as the XML import saves it.
std::optional<std::int64_t> PublishedCatalogWriter::category_id(const std::optional<std::string>& category) {
    const auto trimmed = trimmed_value(category);
    if (!trimmed) return std::nullopt;
    if (const auto* known = categories_.find(*category)) return *known;
    const std::vector<std::string> levels = catalog::split_catalog_path(*trimmed);
    // A path that splits into no levels counts as no category, and nothing is cached for it.
    if (levels.empty()) return std::nullopt;
    // Levels "A" and "B" give "A > B". The key is made from this rebuilt path and not from the
    // listing's text, so the lookup and the save below work on the same string.
    std::string full_path;
    for (const std::string& level : levels) {
        if (!full_path.empty()) full_path += " > ";
        full_path += level;
    }
    std::optional<std::int64_t> id =
        first_id(connection_, R"sql(SELECT id FROM local_categories WHERE normalized_path = ? LIMIT 1)sql",
                 catalog::local_category_key(full_path));
    if (!id) id = catalog::save_local_category_path(connection_, full_path, now_).id;
    // Cached under the listing's untrimmed text, the same key the lookup above uses, and in the
    // top layer like the brand ids.
    categories_.edit(*category) = id;
    return id;
}

// The source's product with the code: as the run knows it, else (unless the source was
// fresh) as stored, newest first.
const PublishedCatalogWriter::KnownProduct* PublishedCatalogWriter::known_product(const std::string& code) {
    if (const KnownProduct* known = products_.find(code)) return known;
    // In a fresh run every product of the source was written by this writer, so one that is not in
    // the map is not in the table. This also holds after a rollback, provided the layer was
    // dropped with it.
    if (fresh_) return nullptr;
    const auto id = first_id(connection_, R"sql(
        SELECT id FROM products WHERE xml_source_id = ? AND external_product_code = ? ORDER BY id DESC LIMIT 1
    )sql",
                             source_.xml_source_id, code);
    if (!id) return nullptr;
    // Only the id is filled in. Images, variants and written values stay unset, meaning not yet
    // known, so the first listing for this product reads or writes them instead of relying on
    // defaults.
    KnownProduct& loaded = products_.edit(code);
    loaded.id = *id;
    return &loaded;
}

// The first variant of the product (by id) whose `field` equals the trimmed value; the
// product's variants are read once.
std::optional<std::int64_t> PublishedCatalogWriter::find_variant(KnownProduct& product,
                                                                 std::string_view field,
                                                                 std::string_view value) {
    const std::string_view trimmed = text::trim(value);
    if (trimmed.empty()) return std::nullopt;
    // An unset list means the variants were not read yet, while an empty one means there are none.
    // A product inserted by this run starts with an empty list and so never causes this query.
    if (!product.variants) {
        // Kept only once read whole: a failed read leaves the product unknown.
        std::vector<KnownVariant> stored;
        // Reading by id makes the lowest id win when several variants hold the same key. Variants
        // added later are appended to the list.
        db::Statement stmt = connection_.prepare(R"sql(
            SELECT id, barcode, sku, external_variant_code FROM product_variants WHERE product_id = ? ORDER BY id
        )sql");
        stmt.bind_all(product.id);
        while (stmt.step()) {
            stored.push_back({stmt.column_int64(0), stmt.column_optional_text(1),
                              stmt.column_optional_text(2), stmt.column_optional_text(3)});
        }
        product.variants = std::move(stored);
    }
    for (const KnownVariant& variant : *product.variants) {
        // Any field other than barcode or sku is compared with the external code; there is no
        // check of the name as in find_variant_by_match_field.
        const std::optional<std::string>& column = field == "barcode" ? variant.barcode
                                                   : field == "sku"   ? variant.sku
                                                                      : variant.code;
        // Rows an earlier run stored untrimmed are found too, and written trimmed again.
        if (column && text::trim(*column) == trimmed) return variant.id;
    }
    return std::nullopt;
}

PublishedCatalogWriter::ProductValues PublishedCatalogWriter::product_values(
    const PublishedMarketplaceProduct& product) {
    // Finding the ids may insert a brand or a category, so those rows exist before the product row
    // that refers to them is written.
    ProductValues values{.name = product.title,
                         .description = product.description,
                         .brand = product.brand,
                         .category = product.category_name,
                         .brand_id = brand_id(product.brand),
                         .category_id = category_id(product.category_name)};
    for (std::size_t n = 0; n < 3; ++n) {
        // Slots without an option pair stay none, so a listing that loses an option differs from
        // the values written before and triggers an update.
        if (const auto name = option_name(product, n)) values.option_names[n] = std::string(*name);
    }
    return values;
}

// Refreshes the product with this code or inserts it, and returns the writer's entry for it. The
// reference points into the top layer's map; further inserts leave it valid, but a keep, drop or
// forget does not, so it must not be held past the current listing.
PublishedCatalogWriter::KnownProduct& PublishedCatalogWriter::write_product(
    const PublishedMarketplaceProduct& product, const std::string& product_code,
    UpsertedPublishedProduct& out) {
    ProductValues values = product_values(product);
    if (const KnownProduct* found = known_product(product_code)) {
        out.product_id = found->id;
        // The entry found may lie in a lower layer. Editing copies it into the top one, so
        // dropping that layer brings back the state from before this write.
        KnownProduct& known = products_.edit(product_code);
        // The same values again would change nothing: the run's stamps are one.
        if (known.written != values) {
            // Supplier, source, product code, group code and created_at are left as they were
            // inserted; only what the listing can change is refreshed, and the product is made
            // active again.
            connection_.execute(R"sql(
                UPDATE products SET name = ?, description = ?, brand = ?, category_path = ?, local_brand_id = ?,
                local_category_id = ?, option_1_name = ?, option_2_name = ?, option_3_name = ?, status = 'active',
                last_seen_at = ?, updated_at = ? WHERE id = ?
            )sql",
                                product.title, product.description, product.brand, product.category_name,
                                values.brand_id, values.category_id, option_name(product, 0),
                                option_name(product, 1), option_name(product, 2), now_, now_, out.product_id);
            // Set only after the statement has run, so an update that throws is not remembered as
            // written.
            known.written = std::move(values);
        }
        return known;
    }
    // Without a main id from the listing, the product code serves as the group code too.
    connection_.execute(R"sql(
            INSERT INTO products (supplier_id, xml_source_id, external_product_code, group_code, name, description,
            brand, category_path, local_brand_id, local_category_id, option_1_name, option_2_name, option_3_name,
            status, last_seen_at, created_at, updated_at)
            VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'active', ?, ?, ?)
        )sql",
                        source_.supplier_id, source_.xml_source_id, product_code,
                        product.product_main_id.value_or(product_code), product.title, product.description,
                        product.brand, product.category_name, values.brand_id, values.category_id,
                        option_name(product, 0), option_name(product, 1), option_name(product, 2), now_, now_,
                        now_);
    // Must be read before any image or variant is inserted, since those inserts would change the
    // last row id.
    out.product_id = connection_.last_insert_rowid();
    out.product_created = true;
    // A new row has no images and no variants: an image or a variant needs its product.
    KnownProduct& known = products_.edit(product_code);
    known.id = out.product_id;
    // False is a known answer, unlike unset, and spares write_product_images its count query.
    known.has_images = false;
    // Creates an empty list, not an unset one, so find_variant knows there is nothing to read.
    known.variants.emplace();
    known.written = std::move(values);
    return known;
}

namespace {

// The listing's images that are web addresses: only those become images.
std::vector<std::string_view> web_image_urls(const PublishedMarketplaceProduct& product) {
    // The views point into the listing's own strings, so the listing must stay alive and unchanged
    // while they are in use.
    std::vector<std::string_view> images;
    for (const std::string& url : product.image_urls) {
        if (http::is_web_url(url)) images.push_back(url);
    }
    return images;
}

}  // namespace

// Expects at least one image: the product is marked as having images at the end, even if the loop
// wrote none.
void PublishedCatalogWriter::write_product_images(KnownProduct& known,
                                                  std::span<const std::string_view> images) {
    if (!known.has_images) {
        // Only images without a variant count. A product whose sole images belong to its variants
        // still gets its own.
        known.has_images = connection_.query_int64(R"sql(
                SELECT COUNT(*) FROM product_images WHERE product_id = ? AND variant_id IS NULL
            )sql",
                                                   known.id) > 0;
    }
    // Product images are written once and not refreshed: if the product already has one, the
    // listing's images are ignored here, even if they differ.
    if (*known.has_images) return;
    for (std::size_t i = 0; i < images.size() && i < kMaxProductImages; ++i) {
        // The position in the list becomes the sort order, so the listing's first image comes
        // first.
        connection_.execute(R"sql(
                    INSERT INTO product_images (product_id, variant_id, image_url, sort_order, status, created_at)
                    VALUES (?, NULL, ?, ?, 'remote', ?)
                )sql",
                            known.id, images[i], static_cast<std::int64_t>(i), now_);
    }
    known.has_images = true;
}

PublishedCatalogWriter::KnownVariant PublishedCatalogWriter::variant_keys(
    const PublishedMarketplaceProduct& product) {
    // The variant's keys are stored as they are looked up: trimmed.
    return {.barcode = trimmed_text(product.barcode),
            .sku = trimmed_text(product.stock_code),
            .code = trimmed_text(published_marketplace_product_id(product))};
}

// The first key present decides alone. If the listing has a barcode that no variant holds, the
// result is none even when its SKU would match, and upsert then adds a new variant. This is
// stricter than match_local_variant, which does go on to the SKU.
std::optional<std::int64_t> PublishedCatalogWriter::find_listed_variant(KnownProduct& known,
                                                                        const KnownVariant& keys) {
    if (keys.barcode) return find_variant(known, "barcode", *keys.barcode);
    if (keys.sku) return find_variant(known, "sku", *keys.sku);
    if (keys.code) return find_variant(known, "external_variant_code", *keys.code);
    return std::nullopt;
}

void PublishedCatalogWriter::update_listed_variant(std::int64_t variant_id,
                                                   const PublishedMarketplaceProduct& product,
                                                   const KnownVariant& keys) {
    const double tax_rate = product.vat_rate.value_or(20.0);
    // All three keys and all option columns are overwritten, also with none. A variant found by
    // barcode thus loses its stored SKU if the listing has none. The listing brings a stock
    // figure, so stock_unknown is cleared.
    connection_.execute(R"sql(
            UPDATE product_variants SET external_variant_code = ?, sku = ?, barcode = ?, option_1_name = ?,
            option_1_value = ?, option_2_name = ?, option_2_value = ?, option_3_name = ?, option_3_value = ?,
            sale_price = ?, calculated_price = ?, currency = ?, tax_rate = ?, stock_quantity = ?, stock_unknown = 0,
            status = 'active', last_seen_at = ?, updated_at = ? WHERE id = ?
        )sql",
                        keys.code, keys.sku, keys.barcode, option_name(product, 0), option_value(product, 0),
                        option_name(product, 1), option_value(product, 1), option_name(product, 2),
                        option_value(product, 2), product.sale_price, product.sale_price, product.currency,
                        tax_rate, product.stock_quantity, now_, now_, variant_id);
}

void PublishedCatalogWriter::remember_variant(KnownProduct& known, KnownVariant written) {
    // The list is still unset when a stored product's listing carried no key at all, as no search
    // was made. Adding one variant then would make the list look complete; left unset, it is read
    // in full at the next search.
    if (!known.variants) return;
    // Replacing the entry by id makes later listings in the run search the keys as now stored, not
    // the ones this write replaced.
    const auto stored = std::find_if(known.variants->begin(), known.variants->end(),
                                     [&](const KnownVariant& v) { return v.id == written.id; });
    if (stored == known.variants->end()) {
        known.variants->push_back(std::move(written));
    } else {
        *stored = std::move(written);
    }
}

void PublishedCatalogWriter::write_variant_image(std::int64_t product_id, std::int64_t variant_id,
                                                 std::string_view image, bool new_variant) {
    const std::string_view first = text::trim(image);
    // A new variant has no image yet.
    const std::optional<std::int64_t> image_id =
        new_variant
            ? std::nullopt
            : first_id(
                  connection_,
                  R"sql(SELECT id FROM product_images WHERE product_id = ? AND variant_id = ? LIMIT 1)sql",
                  product_id, variant_id);
    // Unlike the product's images, the variant's image follows the listing: an existing row gets
    // the new address and keeps its sort order.
    if (image_id) {
        connection_.execute(
            R"sql(UPDATE product_images SET image_url = ?, status = 'remote' WHERE id = ?)sql", first,
            *image_id);
    } else {
        connection_.execute(R"sql(
                INSERT INTO product_images (product_id, variant_id, image_url, sort_order, status, created_at)
                VALUES (?, ?, ?, 0, 'remote', ?)
            )sql",
                            product_id, variant_id, first, now_);
    }
}

// Brings one listing in completely, step by step. It opens no transaction, so if a later step
// throws, the earlier rows and what was learnt remain until the caller rolls back and drops the
// layer.
UpsertedPublishedProduct PublishedCatalogWriter::upsert(const PublishedMarketplaceProduct& product) {
    UpsertedPublishedProduct out;
    KnownProduct& known = write_product(product, published_product_group_key(product), out);
    const std::vector<std::string_view> images = web_image_urls(product);
    if (!images.empty()) write_product_images(known, images);

    KnownVariant variant = variant_keys(product);
    // Searched before anything is written to the variant, because the outcome decides between
    // update and insert here and whether the image step needs to look for an existing row.
    const std::optional<std::int64_t> found = find_listed_variant(known, variant);
    if (found) {
        update_listed_variant(*found, product, variant);
        out.variant_id = *found;
    } else {
        out.variant_id = add_published_variant(connection_, now_, out.product_id, product);
    }
    // The keys were built without an id. It has to be set before they are remembered, since
    // remember_variant compares by id.
    variant.id = out.variant_id;
    remember_variant(known, std::move(variant));

    // The first web image also becomes the variant's image, even when the product already had
    // images and write_product_images added nothing.
    if (!images.empty()) write_variant_image(out.product_id, out.variant_id, images.front(), !found);
    return out;
}

// Uses a writer for this one listing. It is not marked fresh, so the product is looked up in the
// database, and nothing learnt is carried over to the next call.
UpsertedPublishedProduct upsert_published_product(db::Connection& connection, std::string_view now,
                                                  const MarketplaceImportSource& source,
                                                  const PublishedMarketplaceProduct& product) {
    return PublishedCatalogWriter(connection, std::string(now), source, false).upsert(product);
}

PublishedSyncRow published_sync_row(const PublishedSyncWrite& write) {
    const PublishedMarketplaceProduct* listed = write.product;
    // The views are copied into strings, so the row can be kept and merged after the texts behind
    // the write are gone.
    PublishedSyncRow row{.product_id = write.product_id,
                         .marketplace_id = write.marketplace_id,
                         .marketplace_code = std::string(write.marketplace_code),
                         .external_product_id = write.external_product_id,
                         .status = std::string(write.status),
                         .message = std::string(write.message),
                         .now = std::string(write.now)};
    // Without a listing the five marketplace fields stay none, which the write statement takes as
    // leaving the stored values alone. Last seen is set only here, as only a listing shows the
    // product was seen.
    if (listed) {
        row.sale_price = listed->sale_price;
        row.stock_quantity = listed->stock_quantity;
        row.currency = listed->currency;
        row.listing_status = listed->status;
        row.last_seen_at = std::string(write.now);
    }
    return row;
}

// Both rows must be for the same product and marketplace: the ids are not compared, and those of
// the earlier row are kept.
void merge_published_sync_row(PublishedSyncRow& into, PublishedSyncRow&& later) {
    // Tests whether a value is present, not whether it is zero. With price 100 and stock 5 stored,
    // a later row with no price and stock 0 gives price 100 and stock 0, as COALESCE does in the
    // statement.
    const auto over = [](auto& stored, auto& value) {
        if (value) stored = std::move(value);
    };
    into.marketplace_code = std::move(later.marketplace_code);
    over(into.external_product_id, later.external_product_id);
    over(into.sale_price, later.sale_price);
    over(into.stock_quantity, later.stock_quantity);
    over(into.currency, later.currency);
    over(into.listing_status, later.listing_status);
    over(into.last_seen_at, later.last_seen_at);
    // Status, message and time have no none state and describe the latest write, so they are
    // replaced without a test.
    into.status = std::move(later.status);
    into.message = std::move(later.message);
    into.now = std::move(later.now);
}

// The listing read is of approved products: a row written from it is approved from now on.
void write_published_sync_row(db::Connection& connection, const PublishedSyncRow& row) {
    // The last placeholder reuses parameter 14, the updated_at value, so approval takes the time
    // of this write. Its COALESCE names the stored value first, the reverse of the others, so an
    // existing approval time is kept. created_at is missing from the update part and keeps its
    // first value. The conflict clause needs a unique index on product and marketplace.
    connection.execute(R"sql(
        INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code, external_product_id,
        marketplace_sale_price, marketplace_stock_quantity, marketplace_currency, marketplace_listing_status,
        marketplace_last_seen_at, last_publish_status, last_publish_message, last_published_at, created_at,
        updated_at, marketplace_approved_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?14)
        ON CONFLICT (product_id, marketplace_id) DO UPDATE SET
        marketplace_code = excluded.marketplace_code,
        external_product_id = COALESCE(excluded.external_product_id, external_product_id),
        marketplace_sale_price = COALESCE(excluded.marketplace_sale_price, marketplace_sale_price),
        marketplace_stock_quantity = COALESCE(excluded.marketplace_stock_quantity, marketplace_stock_quantity),
        marketplace_currency = COALESCE(excluded.marketplace_currency, marketplace_currency),
        marketplace_listing_status = COALESCE(excluded.marketplace_listing_status, marketplace_listing_status),
        marketplace_last_seen_at = COALESCE(excluded.marketplace_last_seen_at, marketplace_last_seen_at),
        last_publish_status = excluded.last_publish_status, last_publish_message = excluded.last_publish_message,
        last_published_at = excluded.last_published_at, updated_at = excluded.updated_at,
        marketplace_approved_at = COALESCE(marketplace_approved_at, excluded.marketplace_approved_at)
    )sql",
                       row.product_id, row.marketplace_id, row.marketplace_code, row.external_product_id,
                       row.sale_price, row.stock_quantity, row.currency, row.listing_status, row.last_seen_at,
                       row.status, row.message, row.now, row.now, row.now);
}

// Builds and writes the row at once, for a caller that has no further writes to merge into it.
void upsert_published_product_sync(db::Connection& connection, const PublishedSyncWrite& write) {
    write_published_sync_row(connection, published_sync_row(write));
}

}  // namespace velmora::marketplace
