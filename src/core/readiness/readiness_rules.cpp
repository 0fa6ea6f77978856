/*
 * Judges whether a product can be sent to one marketplace and gathers a Turkish text for each
 * problem found. The evaluator's rule steps append to one issue list, from the product's own
 * fields through category, brand and variants to barcodes claimed elsewhere; an empty list means
 * ready. Marketplace settings and the category and brand lookups are kept in the evaluator, so
 * products judged one after another with the same evaluator share them. The product check at the
 * end loads the row, runs the evaluator and stores the result, except for products that were
 * imported from a marketplace for watching, which get a fixed blocked outcome and no stored row.
 */
#include <fmt/format.h>

#include "core/catalog/catalog_matching.hpp"
#include "core/database/row_queries.hpp"
#include "core/marketplaces/barcode_claims.hpp"
#include "core/marketplaces/marketplace_adapter.hpp"
#include "core/products/currency.hpp"
#include "core/readiness/readiness.hpp"
#include "platform/clock.hpp"
#include "platform/text.hpp"
#include "records/json_writer.hpp"

namespace velmora::readiness {

namespace {

constexpr std::string_view kWatchOnlyText =
    "Pazaryerinden izleme amacıyla içeri alınan kayıt, ürün havuzunda yönetilen ürün değildir.";

// A text of white space alone counts as absent. A false answer also proves the optional is set,
// which callers rely on when they dereference it next.
bool is_blank(const std::optional<std::string>& value) { return !value || text::trim(*value).empty(); }

// Absent, zero and negative values all fail, so one test covers both a missing and an unusable
// number.
bool positive(const std::optional<double>& value) { return value && *value > 0; }

// The one currency Trendyol takes prices in.
constexpr std::string_view kTrendyolCurrency = "TRY";

// A price in a currency the marketplace would not read is never sent.
std::string currency_issue(int n, std::string_view currency) {
    // A blank currency gets its own text, because quoting it in the second one would show the
    // seller an empty pair of quotes.
    if (text::trim(currency).empty()) return fmt::format("Varyant {}: para birimi eksik.", n);
    return fmt::format("Varyant {}: para birimi \"{}\" tanınmıyor; TRY, USD veya EUR olmalı.", n, currency);
}

// Trendyol takes a title of at most 100 characters.
constexpr std::size_t kTrendyolTitleLimit = 100;

// Trendyol takes at most 8 images a product, each at an https address.
constexpr std::size_t kTrendyolImageLimit = 8;

bool is_https_address(std::string_view url) {
    constexpr std::string_view kScheme = "https://";
    const std::string_view trimmed = text::trim(url);
    return trimmed.size() > kScheme.size() &&
           text::equals_ascii_ci(trimmed.substr(0, kScheme.size()), kScheme) &&
           trimmed[kScheme.size()] != '/';
}

// A feed product's images come back with every import, so a feed that gives more than
// Trendyol takes is said and sends the first ones; images given by hand past the limit
// are the seller's to remove.
bool images_from_feed(const ReadinessProduct& product) {
    return product.source_type && *product.source_type != "manual";
}

// With 10 images, a feed product gets a warning and can still be ready, while a product with
// images given by hand gets an issue and is blocked.
void add_trendyol_image_issues(const std::vector<std::string>& urls, bool from_feed,
                               std::vector<std::string>& issues, std::vector<std::string>& warnings) {
    for (std::size_t i = 0; i < urls.size(); ++i) {
        // Addresses past the eighth are checked too, so a bad tenth address blocks the product
        // even though just the first eight would be sent. Positions in the text count from 1.
        if (!is_https_address(urls[i]))
            issues.push_back(fmt::format(
                "Görsel {}: adres https değil ({}); Trendyol yalnız https görsel adresi kabul ediyor.", i + 1,
                text::trim(urls[i])));
    }
    if (urls.size() <= kTrendyolImageLimit) return;
    if (from_feed) {
        // "8'i": the suffix is the limit's own.
        warnings.push_back(
            fmt::format("{}Akıştaki {} görselden {}'i gönderilir; Trendyol en fazla {} görsel "
                        "kabul ediyor.",
                        kWarningPrefix, urls.size(), kTrendyolImageLimit, kTrendyolImageLimit));
    } else {
        issues.push_back(
            fmt::format("Ürünün {} görseli var; Trendyol en fazla {} görsel kabul ediyor, yalnız ilk "
                        "{} görsel gönderilir. Fazla görselleri kaldırın.",
                        urls.size(), kTrendyolImageLimit, kTrendyolImageLimit));
    }
}

std::size_t code_point_count(std::string_view text) {
    std::size_t count = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte letter such
    // as "ğ" counts once. The cast keeps the bit test independent of whether char is signed.
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
    return count;
}

// A barcode of 8, 12, 13 or 14 digits is a GTIN: its last digit is the check digit of
// the others (weights 3 and 1 from the right). Other barcodes are not judged.
bool fails_gtin_check_digit(std::string_view barcode) {
    const std::string_view code = text::trim(barcode);
    if (code.size() != 8 && code.size() != 12 && code.size() != 13 && code.size() != 14) return false;
    // One character that is not a digit makes this some other kind of code, which passes unjudged.
    for (const char c : code)
        if (c < '0' || c > '9') return false;
    int sum = 0;
    // Here i counts leftwards from the digit before the check digit, so the weights come out right
    // for each of the four lengths. For 96385074 the sum is 7*3 + 0 + 5*3 + 8 + 3*3 + 6 + 9*3 =
    // 86, which asks for the check digit 4.
    for (std::size_t i = 0; i + 1 < code.size(); ++i) {
        const int digit = code[code.size() - 2 - i] - '0';
        sum += i % 2 == 0 ? digit * 3 : digit;
    }
    // The outer remainder turns 10 into 0 when the sum is already a multiple of ten.
    return (10 - sum % 10) % 10 != code.back() - '0';
}

// Trendyol keys a product's items by stock code: a code two variants share names neither.
void add_shared_stock_code_issues(const std::vector<const PublishVariantRow*>& active,
                                  std::vector<std::string>& issues) {
    // The numbers in these texts agree with those of add_variant_issues because both count
    // positions in the same list of active variants. Codes are compared trimmed but
    // case-sensitively.
    for (std::size_t i = 0; i < active.size(); ++i) {
        if (is_blank(active[i]->sku)) continue;
        const std::string_view sku = text::trim(*active[i]->sku);
        for (std::size_t j = 0; j < i; ++j) {
            if (is_blank(active[j]->sku) || text::trim(*active[j]->sku) != sku) continue;
            issues.push_back(fmt::format(
                "Varyant {} ve {}: aynı stok kodu ({}). Trendyol varyantları stok koduyla tanır; her "
                "varyanta ayrı bir stok kodu verin.",
                j + 1, i + 1, sku));
            // Stopping at the first earlier match gives each variant at most one text: three
            // variants sharing a code yield "1 ve 2" and "1 ve 3", not "2 ve 3" as well.
            break;
        }
    }
}

// The explanation travels in missing_fields like an ordinary issue; the watch_only flag is what
// tells callers that no rule was run.
ReadinessOutcome watch_only_outcome() {
    ReadinessOutcome outcome;
    outcome.missing_fields.emplace_back(kWatchOnlyText);
    outcome.status = kBlocked;
    outcome.watch_only = true;
    return outcome;
}

}  // namespace

// Loaded on first use and then kept for the evaluator's life, so a settings change made in between
// is not seen until a new evaluator is built.
const ReadinessEvaluator::MarketplaceRules& ReadinessEvaluator::rules() {
    if (!rules_) {
        MarketplaceRules rules;
        rules.trendyol = marketplace_code_by_id(active_, marketplace_id_) == "trendyol";
        if (rules.trendyol) {
            rules.settings = load_readiness_settings(active_, marketplace_id_);
            // An account that reads its catalogue live reads category attributes too: the
            // built-in set, whose ids Trendyol never gave, does not stand for it.
            rules.reads_attributes = marketplace::is_live_mode(rules.settings.catalog_mode);
        }
        // Set only after the loads above succeed. If one of them throws, rules_ stays empty and
        // the next call tries again instead of using half-filled rules.
        rules_ = std::move(rules);
    }
    return *rules_;
}

// Loads what it needs itself. The absent image count tells the Trendyol step to count the
// product's images.
ReadinessOutcome ReadinessEvaluator::evaluate(const ReadinessProduct& product) {
    if (is_marketplace_source_product(catalog_, product.id)) return watch_only_outcome();
    return apply_rules(product, load_readiness_variants(catalog_, product.id), std::nullopt);
}

// For a caller that already holds the variants and image count. It does not test for watch-only
// products, so the caller must have sorted those out first, as check_product_readiness does.
ReadinessOutcome ReadinessEvaluator::evaluate(const ReadinessProduct& product, const KnownFacts& known) {
    return apply_rules(product, known.variants, known.image_count);
}

// The product's own fields: its status, its name and, for Trendyol, the name's length.
void ReadinessEvaluator::add_product_issues(const ReadinessProduct& product,
                                            std::vector<std::string>& issues) {
    if (product.status != "active") issues.emplace_back("Ürün aktif değil.");
    if (text::trim(product.name).empty()) issues.emplace_back("Ürün adı eksik.");
    if (rules().trendyol) {
        // Measured on the trimmed name in code points, not bytes: 100 letters pass even if many
        // take two bytes, and 101 are refused.
        if (const std::size_t length = code_point_count(text::trim(product.name));
            length > kTrendyolTitleLimit)
            issues.push_back(
                fmt::format("Ürün adı {} karakter; Trendyol en fazla {} karakter kabul ediyor. Adı kısaltın.",
                            length, kTrendyolTitleLimit));
    }
}

// The path must already be a catalog_match_key, or one category could be looked up under several
// spellings. A path without a mapping is cached as an absent value, so it is not queried again for
// the next product. The result refers into the cache.
const std::optional<std::string>& ReadinessEvaluator::mapped_category(const std::string& path) {
    auto cached = cache_.categories.find(path);
    if (cached == cache_.categories.end())
        cached =
            cache_.categories.emplace(path, catalog::find_category_mapping(catalog_, marketplace_id_, path))
                .first;
    return cached->second;
}

// Keyed by the marketplace's category id, not the source path, so different source categories
// mapped to the same target share one answer.
SyncedCategory ReadinessEvaluator::synced_category(const std::string& category_id) {
    auto known = cache_.synced_categories.find(category_id);
    if (known == cache_.synced_categories.end())
        known = cache_.synced_categories
                    .emplace(category_id, synced_category_state(catalog_, marketplace_id_, category_id))
                    .first;
    return known->second;
}

// The answer is cached whichever way it goes, so attributes synced while this evaluator lives are
// not noticed for a category it has already asked about.
bool ReadinessEvaluator::has_marketplace_attributes(const std::string& category_id) {
    auto known = cache_.read_attributes.find(category_id);
    if (known == cache_.read_attributes.end())
        known = cache_.read_attributes
                    .emplace(category_id, category_attributes_read(catalog_, marketplace_id_, category_id))
                    .first;
    return known->second;
}

// The category mapping, the mapped category as the marketplace lists it, and the
// attributes the mapped category asks for.
void ReadinessEvaluator::add_category_issues(const ReadinessProduct& product,
                                             const std::vector<const PublishVariantRow*>& active,
                                             std::vector<std::string>& issues) {
    const auto path = catalog::catalog_match_key(product.category_path);
    if (!path) {
        // Without a source category there is nothing to map, so the later category rules are
        // skipped rather than adding texts that follow from this one.
        issues.emplace_back("Kaynak kategori eksik.");
        return;
    }
    // One lookup serves the mapping rule and its required attributes.
    const std::optional<std::string>& category_id = mapped_category(*path);
    // The order matters: each branch relies on the ones before it having passed, so the seller
    // sees the first broken link only. Attribute rules run last, once the category is mapped,
    // known and a leaf.
    if (!category_id) {
        issues.emplace_back("Pazaryeri kategori eşleşmesi eksik.");
    } else if (const SyncedCategory state = synced_category(*category_id); state == SyncedCategory::missing) {
        issues.push_back(
            fmt::format("Pazaryeri kategori eşleşmesi geçersiz: {} katalog cache'te yok.", *category_id));
    } else if (state == SyncedCategory::not_leaf) {
        issues.push_back(fmt::format(
            "Pazaryeri kategori eşleşmesi geçersiz: {} yaprak kategori değil; alt kategorisi olmayan bir "
            "kategoriye eşleyin.",
            *category_id));
    } else if (rules().reads_attributes && !has_marketplace_attributes(*category_id)) {
        // Applies to a Trendyol account in live catalogue mode. Other accounts go on to the
        // attribute rules without this test.
        issues.push_back(
            fmt::format("Trendyol kategori özellikleri okunmadı: {}. Hesapta canlı katalog modu açıkken "
                        "katalog eşitlemesini "
                        "çalıştırın.",
                        *category_id));
    } else {
        add_attribute_issues(*category_id, product, active, issues);
    }
}

// The attributes of a mapped category that the marketplace lists.
void ReadinessEvaluator::add_attribute_issues(const std::string& category_id, const ReadinessProduct& product,
                                              const std::vector<const PublishVariantRow*>& active,
                                              std::vector<std::string>& issues) {
    // The vectors returned here live until their loop ends, so moving the texts out of them is
    // sound. This first call is also given the evaluator's cache, unlike the two after it.
    for (std::string& issue :
         required_attribute_issues(catalog_, marketplace_id_, category_id, product, active, &cache_))
        issues.push_back(std::move(issue));
    for (std::string& issue :
         single_value_attribute_issues(catalog_, marketplace_id_, category_id, product, active))
        issues.push_back(std::move(issue));
    if (rules().trendyol)
        for (std::string& issue :
             unlisted_value_issues(catalog_, marketplace_id_, category_id, product, active))
            issues.push_back(std::move(issue));
}

void ReadinessEvaluator::add_brand_issues(const ReadinessProduct& product, std::vector<std::string>& issues) {
    const auto brand = catalog::catalog_match_key(product.brand);
    if (!brand) {
        issues.emplace_back("Kaynak marka eksik.");
        return;
    }
    // The stored flag says whether an approved mapping exists. A negative answer is kept as well,
    // so many products of one unmapped brand cost a single query.
    auto cached = cache_.brands.find(*brand);
    if (cached == cache_.brands.end())
        cached = cache_.brands.emplace(*brand, has_approved_brand_mapping(catalog_, marketplace_id_, *brand))
                     .first;
    if (!cached->second) issues.emplace_back("Pazaryeri marka eşleşmesi eksik.");
}

// Trendyol's rules on the whole product: its images and the account's cargo company.
void ReadinessEvaluator::add_trendyol_product_issues(const ReadinessProduct& product,
                                                     const std::optional<std::int64_t>& image_count,
                                                     std::vector<std::string>& issues,
                                                     std::vector<std::string>& warnings) {
    // A given count of 0 is taken as known and reported, not counted again; just an absent value
    // leads to the query.
    const std::int64_t images = image_count ? *image_count : count_product_images(catalog_, product.id);
    if (images == 0) issues.emplace_back("Ürün görseli eksik.");
    // The addresses are loaded even when the count was given, because the address and limit rules
    // need the texts themselves.
    add_trendyol_image_issues(load_readiness_image_urls(catalog_, product.id), images_from_feed(product),
                              issues, warnings);
    // An account setting, not a product field: while it is blank, every Trendyol product of the
    // account is blocked by this same text.
    if (is_blank(rules().settings.default_cargo_company_id)) {
        issues.emplace_back("Varsayılan kargo şirketi eksik.");
    }
}

// Each active variant's sales fields, numbered among the active variants from 1.
void ReadinessEvaluator::add_variant_issues(const std::vector<const PublishVariantRow*>& active,
                                            std::vector<std::string>& issues,
                                            std::vector<std::string>& warnings) {
    // Outside the if/else pairs the tests are independent, so one variant can collect several
    // texts in a single run and the seller can mend them together.
    const MarketplaceRules& marketplace = rules();
    int number = 0;
    for (const PublishVariantRow* variant : active) {
        const int n = ++number;
        if (is_blank(variant->sku)) issues.push_back(fmt::format("Varyant {}: SKU eksik.", n));
        if (is_blank(variant->barcode)) {
            // A missing barcode blocks, while a failed check digit only warns, so a product with
            // an odd but intended barcode can still be ready.
            issues.push_back(fmt::format("Varyant {}: barkod eksik.", n));
        } else if (marketplace.trendyol && fails_gtin_check_digit(*variant->barcode)) {
            warnings.push_back(
                fmt::format("{}Varyant {}: barkod {} kontrol hanesi tutmuyor; barkodu ürünün etiketindeki "
                            "ile karşılaştırın.",
                            kWarningPrefix, n, text::trim(*variant->barcode)));
        }
        if (!positive(variant->sale_price))
            issues.push_back(fmt::format("Varyant {}: satış fiyatı geçersiz.", n));
        // An unknown currency gets one text, not two. A known currency other than TRY is an issue
        // on Trendyol alone.
        if (!products::is_known_currency(variant->currency)) {
            issues.push_back(currency_issue(n, variant->currency));
        } else if (marketplace.trendyol && variant->currency != kTrendyolCurrency) {
            issues.push_back(fmt::format("Varyant {}: fiyat {} cinsinden; Trendyol yalnızca {} fiyat alır.",
                                         n, variant->currency, kTrendyolCurrency));
        }
        // A rate the feed wrote and no rule read is named, never replaced by a default.
        if (variant->tax_rate_unread) {
            // Blocks on every marketplace, and the account default is not consulted.
            issues.push_back(fmt::format("Varyant {}: KDV oranı okunamadı: \"{}\".", n,
                                         text::trim(*variant->tax_rate_unread)));
        } else if (marketplace.trendyol) {
            // A variant's own value wins over the account default, even when it is not positive.
            const auto vat = variant->tax_rate ? variant->tax_rate : marketplace.settings.default_vat_rate;
            // With an account default of 20, a variant without a rate uses 20, but one whose own
            // rate is 0 keeps the 0 and is blocked.
            if (!positive(vat)) issues.push_back(fmt::format("Varyant {}: KDV oranı eksik.", n));
        }
        if (marketplace.trendyol) {
            // Same precedence as the tax rate: the account default fills in for an absent value,
            // not for a zero one.
            const auto desi = variant->desi ? variant->desi : marketplace.settings.default_dimensional_weight;
            if (!positive(desi))
                issues.push_back(fmt::format("Varyant {}: desi/dimensional weight eksik.", n));
        }
        // When the stock is unknown the quantity is not looked at. A known stock of 0 is no issue;
        // a product that has sold out can be ready.
        if (variant->stock_unknown != 0) {
            issues.push_back(fmt::format(
                "Varyant {}: stok bilinmiyor (XML yalnızca \"stokta\" diyor, adet vermiyor).", n));
        } else if (variant->stock_quantity < 0) {
            issues.push_back(fmt::format("Varyant {}: stok negatif.", n));
        }
    }
}

// A barcode another product holds on the marketplace would send this product's price,
// stock and content to that product's listing.
void ReadinessEvaluator::add_barcode_claim_issues(const ReadinessProduct& product,
                                                  const std::vector<const PublishVariantRow*>& active,
                                                  std::vector<std::string>& issues) {
    // Runs for every marketplace and asks once per active variant that has a barcode. Blank
    // barcodes are skipped here because add_variant_issues already names them.
    for (const PublishVariantRow* variant : active) {
        if (is_blank(variant->barcode)) continue;
        if (const auto claimant = marketplace::other_barcode_claimant(active_, catalog_, marketplace_id_,
                                                                      product.id, *variant->barcode))
            issues.push_back(marketplace::barcode_claim_text(*variant->barcode, *claimant));
    }
}

ReadinessOutcome ReadinessEvaluator::apply_rules(const ReadinessProduct& product,
                                                 const std::vector<PublishVariantRow>& variants,
                                                 const std::optional<std::int64_t>& image_count) {
    // Holds pointers into the caller's variants, which must stay in place until this call returns.
    // Inactive variants are dropped here, so if the first of three is inactive, the other two are
    // numbered 1 and 2.
    std::vector<const PublishVariantRow*> active;
    for (const PublishVariantRow& variant : variants) {
        if (variant.status == "active") active.push_back(&variant);
    }
    const bool trendyol = rules().trendyol;
    ReadinessOutcome outcome;
    // An alias: whatever the steps below append lands in the outcome directly, in the order of the
    // calls.
    std::vector<std::string>& issues = outcome.missing_fields;
    std::vector<std::string> warnings;

    add_product_issues(product, issues);
    add_category_issues(product, active, issues);
    add_brand_issues(product, issues);
    // With no active variant the variant and barcode loops have nothing to visit, so this text is
    // what keeps such a product from passing them unnoticed.
    if (active.empty()) issues.emplace_back("Aktif varyant yok.");
    if (trendyol) add_trendyol_product_issues(product, image_count, issues, warnings);
    add_variant_issues(active, issues, warnings);
    if (trendyol) add_shared_stock_code_issues(active, issues);
    add_barcode_claim_issues(product, active, issues);

    // Must be settled before the loop below, which appends the warnings to the same list. A
    // product with one warning and no issue is therefore ready with a missing_fields that is not
    // empty.
    outcome.status = issues.empty() ? kReady : kBlocked;
    // Warnings follow the issues and do not block.
    for (std::string& warning : warnings) issues.push_back(std::move(warning));
    return outcome;
}

// For a single check: the evaluator and its cached lookups end with this call. To check many
// products, build one evaluator and use the overload below.
ProductReadinessCheck check_product_readiness(db::Connection& active, db::Connection& catalog,
                                              std::int64_t product_id, std::int64_t marketplace_id) {
    ReadinessEvaluator evaluator(active, catalog, marketplace_id);
    return check_product_readiness(evaluator, product_id);
}

ProductReadinessCheck check_product_readiness(ReadinessEvaluator& evaluator, std::int64_t product_id) {
    // The left join keeps products that have no feed; their source_type is absent. The count
    // ignores blank addresses and repeats after trimming, so "a", " a " and "" count as one image.
    const ReadinessProduct row = db::query_one_row<ReadinessProduct>(evaluator.catalog(),
                                                                     R"sql(
        SELECT p.id, p.name, p.description, p.brand, p.category_path, p.status, xs.source_type,
        (SELECT COUNT(DISTINCT TRIM(i.image_url)) FROM product_images i WHERE i.product_id = p.id
         AND TRIM(i.image_url) <> '')
        AS image_count
        FROM products p LEFT JOIN xml_sources xs ON xs.id = p.xml_source_id WHERE p.id = ?
    )sql",
                                                                     product_id);
    ReadinessOutcome outcome;
    // An absent source_type compares unequal to the text, so a product without a feed goes through
    // the normal rules.
    if (row.source_type == "marketplace") {
        outcome = watch_only_outcome();
    } else {
        const std::vector<PublishVariantRow> variants = load_readiness_variants(evaluator.catalog(), row.id);
        outcome = evaluator.evaluate(row, {variants, row.image_count});
    }
    db::Connection& active = evaluator.active();
    const std::int64_t marketplace_id = evaluator.marketplace_id();
    // The outcome's status and texts are moved out here. Only its watch_only flag, a plain value,
    // is read afterwards.
    ProductReadinessCheck check{.product_id = row.id,
                                .marketplace_id = marketplace_id,
                                .status = std::move(outcome.status),
                                .missing_fields = std::move(outcome.missing_fields),
                                .checked_at = clock::now_rfc3339()};
    // Watch-only results go back to the caller without a row being written. For other products the
    // stored JSON holds the same list as the result, warnings included.
    if (outcome.watch_only) return check;
    // The row refers to the catalogue's product id, also when the catalogue is another
    // profile's database (the table keeps no reference to this database's products).
    active.execute(
        R"sql(
            INSERT INTO product_marketplace_readiness (marketplace_id, product_id, status, missing_fields,
            checked_at) VALUES (?, ?, ?, ?, ?)
        )sql",
        marketplace_id, check.product_id, check.status, write_json(check.missing_fields), check.checked_at);
    return check;
}

}  // namespace velmora::readiness
