/*
 * Each helper writes rows straight through active_, and check(), issues() and list() then have the
 * readiness commands judge those rows. A test can call trendyol_setup() for the marketplace side
 * and ready_trendyol_product() for the product side, change one detail and read the result with
 * issues() or rows(). The attribute helpers write marketplace 1 and category "411", the id
 * map_category() gives by default, and that shared id is what ties them to a mapped product.
 */
#pragma once
// A product session with the rows readiness reads: products with brand, category and
// status, variants, mappings, required attributes and marketplace accounts, plus calls
// of the readiness commands.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/product_session.hpp"

namespace velmora::testing {

// Seeded marketplaces: 1 trendyol, 2 pazarama, 3 opencart.
inline constexpr std::int64_t kTrendyol = 1;
inline constexpr std::int64_t kPazarama = 2;
inline constexpr const char* kNoRows =
    "İstenen kayıt bulunamadı; silinmiş ya da başka bir profile ait olabilir. Listeyi yenileyip yeniden "
    "deneyin.";

// An empty optional is stored as NULL, so a test can seed a product that lacks a brand or a
// category.
struct ProductFields {
    std::string name = "Keten Gömlek";
    std::optional<std::string> brand = "Nova";
    std::optional<std::string> category_path = "Giyim > Gömlek";
    std::string status = "active";
    std::string updated_at = kSeedTime;
};

struct VariantFields {
    std::optional<std::string> sku = "SKU-1";
    std::optional<std::string> barcode = "8690001";
    std::optional<double> sale_price = 100.0;
    std::int64_t stock = 5;
    std::string status = "active";
    std::optional<double> tax_rate = 20.0;
    std::optional<double> desi = 2.0;
    std::optional<std::string> option_1_value = std::nullopt;
};

class ReadinessSession : public ProductSession {
protected:
    void SetUp() override {
        // The base goes first because seed() comes from it; source_ must be set before the first
        // product().
        ProductSession::SetUp();
        source_ = seed().source();
    }

    std::int64_t product(const ProductFields& f = {}) {
        // The supplier is copied from the xml_sources row, so product and source agree on it. The
        // last placeholder picks that row; if source_ matched none, the SELECT would yield nothing
        // to insert.
        active_.execute(
            R"sql(
                INSERT INTO products (supplier_id, xml_source_id, name, brand, category_path, status, created_at,
                updated_at) SELECT supplier_id, id, ?, ?, ?, ?, ?, ? FROM xml_sources WHERE id = ?
            )sql",
            f.name, f.brand, f.category_path, f.status, kSeedTime, f.updated_at, source_);
        // Relies on the newest row having the highest id.
        return active_.query_int64(R"sql(SELECT MAX(id) FROM products)sql");
    }

    std::int64_t variant(std::int64_t product_id, const VariantFields& f = {}) {
        // Each product's default barcode is its own, as in a catalogue: a barcode two
        // products share is a readiness refusal of its own.
        std::optional<std::string> barcode = f.barcode;
        // With 8690001 on product 1, a default variant of product 2 gets 8690001-2, while a second
        // variant of product 1 keeps 8690001 because the query skips its own product. Passing
        // 8690001 explicitly counts as the default too, so a test that wants two products to share
        // a barcode must pass another value. An empty barcode stays NULL.
        if (barcode == VariantFields{}.barcode &&
            active_.query_int64(R"sql(SELECT EXISTS (SELECT 1 FROM product_variants WHERE barcode = ?
                                      AND product_id <> ?))sql",
                                *barcode, product_id) != 0)
            barcode = *barcode + "-" + std::to_string(product_id);
        active_.execute(
            R"sql(
                INSERT INTO product_variants (product_id, sku, barcode, sale_price, stock_quantity, status,
                tax_rate, desi, option_1_value, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)
            )sql",
            product_id, f.sku, barcode, f.sale_price, f.stock, f.status, f.tax_rate, f.desi, f.option_1_value,
            kSeedTime, kSeedTime);
        return active_.query_int64(R"sql(SELECT MAX(id) FROM product_variants)sql");
    }

    // Keep the default id when the test also uses required_attribute() or map_value(), which write
    // '411' literally. Passing 0 for active stores a mapping that is switched off.
    void map_category(std::int64_t marketplace, const std::string& path, const std::string& id = "411",
                      int active = 1) {
        active_.execute(
            R"sql(
                INSERT INTO category_mappings (marketplace_id, source_category_path, marketplace_category_id,
                is_active, created_at, updated_at) VALUES (?, ?, ?, ?, 't', 't')
            )sql",
            marketplace, path, id, active);
    }

    // Every brand gets the same marketplace id 'b-9', so tests can't tell two brands apart by it.
    // Passing 0 for approved stores an unapproved mapping.
    void map_brand(std::int64_t marketplace, const std::string& brand, int approved = 1) {
        active_.execute(
            R"sql(
                INSERT INTO brand_mappings (marketplace_id, source_brand, marketplace_brand_id, is_approved,
                created_at, updated_at) VALUES (?, ?, 'b-9', ?, 't', 't')
            )sql",
            marketplace, brand, approved);
    }

    // The settings are stored as the text given, without parsing, so malformed JSON can be seeded
    // as well; nullopt stores NULL.
    void account(std::int64_t marketplace, std::optional<std::string> settings,
                 const std::string& updated_at = kSeedTime) {
        active_.execute(
            R"sql(
                INSERT INTO marketplace_accounts (marketplace_id, name, settings, is_active, created_at,
                updated_at) VALUES (?, 'Hesap', ?, 1, 't', ?)
            )sql",
            marketplace, settings, updated_at);
    }

    // The attribute is inserted as required in each case. Without a source_field it has no mapping
    // row, which gives a required attribute that nothing fills.
    void required_attribute(const std::string& attribute_id, const std::string& name, int variant_attribute,
                            std::optional<std::string> source_field, int custom = 0) {
        active_.execute(
            R"sql(
                INSERT INTO marketplace_category_attributes (marketplace_id, marketplace_category_id,
                marketplace_attribute_id, name, is_required, is_variant_attribute, allows_custom_value)
                VALUES (1, '411', ?, ?, 1, ?, ?)
            )sql",
            attribute_id, name, variant_attribute, custom);
        if (source_field) {
            active_.execute(
                R"sql(
                    INSERT INTO attribute_mappings (marketplace_id, marketplace_category_id, source_field,
                    marketplace_attribute_id, is_active, created_at, updated_at) VALUES (1, '411', ?, ?, 1, 't',
                    't')
                )sql",
                *source_field, attribute_id);
        }
    }

    // The row carries no category, so the value belongs to the attribute wherever it is used.
    void published_value(const std::string& attribute_id, const std::string& value) {
        active_.execute(
            R"sql(
                INSERT INTO marketplace_attribute_values (marketplace_id, marketplace_attribute_id, value_name)
                VALUES (1, ?, ?)
            )sql",
            attribute_id, value);
    }

    // The value is bound twice, as source value and as marketplace name, so it maps onto itself.
    void map_value(const std::string& attribute_id, const std::string& value) {
        active_.execute(
            R"sql(
                INSERT INTO attribute_value_mappings (marketplace_id, marketplace_category_id,
                marketplace_attribute_id, source_value, marketplace_value_id, marketplace_value_name, is_active,
                created_at, updated_at) VALUES (1, '411', ?, ?, 'v', ?, 1, 't', 't')
            )sql",
            attribute_id, value, value);
    }

    //! A product that passes every Trendyol rule.
    std::int64_t ready_trendyol_product(const ProductFields& f = {}) {
        // The mappings and the account are not made here: trendyol_setup() supplies them for the
        // default brand and category, and other values in f need their own map_brand() or
        // map_category() call.
        const std::int64_t id = product(f);
        variant(id);
        seed().image(id, "https://img/1");
        return id;
    }

    // The path and brand repeat the ProductFields defaults and must change together with them.
    void trendyol_setup() {
        map_category(kTrendyol, "Giyim > Gömlek");
        map_brand(kTrendyol, "Nova");
        account(kTrendyol, R"({"default_cargo_company_id":"17","mode":"live"})");
    }

    nlohmann::json check(std::int64_t product_id, std::int64_t marketplace) {
        return ok("check_product_readiness",
                  {{"request", {{"product_id", product_id}, {"marketplace_id", marketplace}}}});
    }

    // at() throws when the answer has no missing_fields, so an empty vector means the command
    // really reported an empty list.
    std::vector<std::string> issues(std::int64_t product_id, std::int64_t marketplace) {
        return check(product_id, marketplace).at("missing_fields").get<std::vector<std::string>>();
    }

    nlohmann::json list(nlohmann::json request) {
        return ok("list_product_readiness", {{"request", std::move(request)}});
    }

    // The condition is pasted into the SQL as it stands, values included; the default "1" is true
    // for each row and counts the whole table.
    std::int64_t rows(const std::string& where = "1") {
        return active_.query_int64("SELECT COUNT(*) FROM product_marketplace_readiness WHERE " + where);
    }

    std::int64_t source_ = 0;
};

}  // namespace velmora::testing
