#include "core/marketplaces/published_page_writer.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <exception>
#include <nlohmann/json.hpp>

#include "core/marketplaces/listing_codes.hpp"
#include "core/marketplaces/published_product_keys.hpp"
#include "core/marketplaces/variant_links.hpp"
#include "platform/error.hpp"
#include "platform/text.hpp"

namespace velmora::marketplace {

namespace {

constexpr std::size_t kKnownProducts = 5000;

std::optional<std::string_view> trimmed_value(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    const std::string_view trimmed = text::trim(*value);
    if (trimmed.empty()) return std::nullopt;
    return trimmed;
}

std::int64_t data_version(db::Connection& connection) {
    db::Statement stmt = connection.prepare(R"sql(PRAGMA data_version)sql");
    return stmt.step() ? stmt.column_int64(0) : 0;
}

// The matches of the keys (a JSON array of texts), the newest-updated variant (then the
// highest id) first for each key.
void read_matches(db::Connection& connection, std::string_view sql, const nlohmann::json& keys,
                  std::unordered_map<std::string, LocalVariantMatch>& into) {
    if (keys.empty()) return;
    db::Statement stmt = connection.prepare(sql);
    stmt.bind_all(keys.dump());
    while (stmt.step()) {
        into.try_emplace(stmt.column_text(0), LocalVariantMatch{stmt.column_int64(1), stmt.column_int64(2)});
    }
}

// The key a manual match stores the listing under: the first of its marketplace id,
// main id, barcode and SKU that is not blank, trimmed.
std::optional<std::string> hand_match_key(const PublishedMarketplaceProduct& product) {
    return first_non_empty_in_list({published_marketplace_product_id(product), product.product_main_id,
                                    product.barcode, product.stock_code});
}

PublishedProductRow failed_row(const PublishedMarketplaceProduct& product, std::string_view error) {
    return build_published_product_row(
        product, "failed", std::nullopt, std::nullopt,
        fmt::format("Kayıt yazılamadı, değişiklikleri geri alındı: {}", error));
}

}  // namespace

std::optional<LocalVariantMatch> PublishedPageWriter::PageMatches::find(
    const PublishedMarketplaceProduct& product) const {
    if (const auto barcode = trimmed_value(product.barcode)) {
        if (const auto found = by_barcode.find(std::string(*barcode)); found != by_barcode.end())
            return found->second;
    }
    if (const auto sku = trimmed_value(product.stock_code)) {
        if (const auto found = by_sku.find(std::string(*sku)); found != by_sku.end()) return found->second;
    }
    return std::nullopt;
}

PublishedPageWriter::PublishedPageWriter(db::Connection connection, PublishedImportContext context)
    : connection_(std::move(connection)), context_(std::move(context)) {
    // The savepoints of a page written carefully journal in memory, not in a file.
    connection_.execute_batch(R"sql(PRAGMA temp_store = MEMORY;)sql");
}

PublishedPageWriter::~PublishedPageWriter() {
    try {
        connection_.execute_batch(R"sql(PRAGMA temp_store = DEFAULT;)sql");
    } catch (...) {
    }
}

// The supplier and source that own the products the run creates, in a transaction of
// their own before the first page.
void PublishedPageWriter::prepare_source() {
    db::Transaction tx(connection_, db::TransactionMode::Immediate);
    const MarketplaceImportSource source =
        prepare_marketplace_import_source(connection_, context_.marketplace_name, context_.now);
    // Only products of a marketplace source never match: a source of another type would
    // make what the page creates matchable by the page's later listings.
    db::Statement type =
        connection_.prepare(R"sql(SELECT source_type = 'marketplace' FROM xml_sources WHERE id = ?)sql");
    type.bind_all(source.xml_source_id);
    page_matches_ = type.step() && type.column_int64(0) == 1;
    const bool fresh =
        connection_.query_int64(R"sql(SELECT EXISTS (SELECT 1 FROM products WHERE xml_source_id = ?))sql",
                                source.xml_source_id) == 0;
    data_version_ = data_version(connection_);
    tx.commit();
    catalog_.emplace(connection_, context_.now, source, fresh);
}

// What the run learnt holds only while no other connection has written.
void PublishedPageWriter::check_other_writers() {
    const std::int64_t version = data_version(connection_);
    if (version != data_version_ && catalog_) catalog_->forget();
    data_version_ = version;
}

PublishedPageWriter::PageMatches PublishedPageWriter::load_matches(
    std::span<const PublishedMarketplaceProduct> listings) {
    PageMatches matches;
    nlohmann::json barcodes = nlohmann::json::array();
    for (const PublishedMarketplaceProduct& product : listings) {
        if (published_product_is_inactive(product)) continue;
        if (const auto barcode = trimmed_value(product.barcode)) barcodes.push_back(std::string(*barcode));
    }
    read_matches(connection_, R"sql(
        SELECT k.value, v.product_id, v.id FROM json_each(?) k JOIN product_variants v ON v.barcode = k.value
        JOIN products p ON p.id = v.product_id LEFT JOIN xml_sources s ON s.id = p.xml_source_id
        WHERE s.id IS NULL OR s.source_type <> 'marketplace' ORDER BY v.updated_at DESC, v.id DESC
    )sql",
                 barcodes, matches.by_barcode);
    // The SKU only of a listing its barcode did not match.
    nlohmann::json skus = nlohmann::json::array();
    for (const PublishedMarketplaceProduct& product : listings) {
        if (published_product_is_inactive(product)) continue;
        if (const auto barcode = trimmed_value(product.barcode);
            barcode && matches.by_barcode.contains(std::string(*barcode)))
            continue;
        if (const auto sku = trimmed_value(product.stock_code)) skus.push_back(std::string(*sku));
    }
    read_matches(connection_, R"sql(
        SELECT k.value, v.product_id, v.id FROM json_each(?) k JOIN product_variants v ON v.sku = k.value
        JOIN products p ON p.id = v.product_id LEFT JOIN xml_sources s ON s.id = p.xml_source_id
        WHERE s.id IS NULL OR s.source_type <> 'marketplace' ORDER BY v.updated_at DESC, v.id DESC
    )sql",
                 skus, matches.by_sku);
    return matches;
}

PublishedPageWriter::HandMatches PublishedPageWriter::load_hand_matches(
    std::span<const PublishedMarketplaceProduct> listings) {
    if (!links_ready_) {
        ensure_variant_links_table(connection_);
        links_ready_ = true;
    }
    HandMatches found;
    nlohmann::json keys = nlohmann::json::array();
    for (const PublishedMarketplaceProduct& product : listings) {
        if (published_product_is_inactive(product)) continue;
        if (auto key = hand_match_key(product)) keys.push_back(std::move(*key));
    }
    if (keys.empty()) return found;
    db::Statement stmt = connection_.prepare(R"sql(
        SELECT l.external_product_id, l.product_id, v.id FROM marketplace_variant_links l
        JOIN products p ON p.id = l.product_id
        LEFT JOIN product_variants v ON v.id = l.variant_id AND v.product_id = l.product_id
        WHERE l.marketplace_id = ? AND l.status = 'active' AND l.match_source = 'manual'
        AND l.external_product_id IN (SELECT value FROM json_each(?))
    )sql");
    stmt.bind_all(context_.marketplace_id, keys.dump());
    while (stmt.step()) {
        HandMatch match;
        match.product_id = stmt.column_int64(1);
        if (!stmt.is_null(2)) match.variant_id = stmt.column_int64(2);
        found.emplace(stmt.column_text(0), match);
    }
    return found;
}

// The product the listing was matched to by hand, and of it the variant with the
// listing's barcode, else its SKU, else the one chosen then.
std::optional<PublishedPageWriter::HandMatch> PublishedPageWriter::hand_match(
    const PublishedMarketplaceProduct& product) {
    if (hand_matches_.empty()) return std::nullopt;
    const auto key = hand_match_key(product);
    if (!key) return std::nullopt;
    const auto found = hand_matches_.find(*key);
    if (found == hand_matches_.end()) return std::nullopt;
    HandMatch match = found->second;
    for (const auto& [field, value] : {std::pair{"barcode", trimmed_value(product.barcode)},
                                       std::pair{"sku", trimmed_value(product.stock_code)}}) {
        if (!value) continue;
        if (auto variant_id = find_variant_by_match_field(connection_, field, *value, match.product_id)) {
            match.variant_id = variant_id;
            break;
        }
    }
    return match;
}

std::vector<PublishedProductRow> PublishedPageWriter::write_page(
    std::span<const PublishedMarketplaceProduct> listings, const std::function<void(std::size_t)>& checked) {
    if (context_.create_missing && !catalog_) prepare_source();
    std::vector<PublishedProductRow> rows;
    rows.reserve(listings.size());
    PublishedImportCounters counters = counters_;
    std::optional<db::Transaction> tx;
    tx.emplace(connection_, db::TransactionMode::Immediate);
    check_other_writers();
    hand_matches_ = load_hand_matches(listings);
    std::optional<PageMatches> matches;
    if (page_matches_) matches = load_matches(listings);
    if (catalog_) catalog_->begin();
    if (!write_optimistic(listings, matches ? &*matches : nullptr, counters, rows, checked)) {
        // Back to the page's start, then each listing in its own savepoint.
        tx->rollback();
        tx.reset();
        if (catalog_) catalog_->drop();
        rows.clear();
        counters = counters_;
        tx.emplace(connection_, db::TransactionMode::Immediate);
        check_other_writers();
        hand_matches_ = load_hand_matches(listings);
        if (page_matches_) matches = load_matches(listings);
        if (catalog_) catalog_->begin();
        write_careful(listings, matches ? &*matches : nullptr, counters, rows, checked);
    }
    try {
        tx->commit();
    } catch (...) {
        if (catalog_) catalog_->drop();
        throw;
    }
    if (catalog_) {
        catalog_->keep();
        // What the run learnt is held for a bounded number of products; past it they are
        // asked of the database again, so memory does not grow with the listings.
        if (catalog_->known_products() > kKnownProducts) catalog_->forget();
    }
    counters_ = counters;
    return rows;
}

// Without savepoints: a listing that fails before it wrote anything is answered failed
// at once; one that fails after answers false, and the caller rolls the page back.
bool PublishedPageWriter::write_optimistic(std::span<const PublishedMarketplaceProduct> listings,
                                           const PageMatches* matches, PublishedImportCounters& counters,
                                           std::vector<PublishedProductRow>& rows,
                                           const std::function<void(std::size_t)>& checked) {
    pending_syncs_.clear();
    pending_order_.clear();
    for (std::size_t i = 0; i < listings.size(); ++i) {
        const PublishedMarketplaceProduct& product = listings[i];
        const std::int64_t changes_before = sqlite3_total_changes64(connection_.raw());
        try {
            rows.push_back(process_published_product(product, matches, Road::optimistic, counters));
        } catch (const std::exception& error) {
            // An engine that ended the transaction itself (a full disk) leaves no page.
            if (sqlite3_get_autocommit(connection_.raw()) != 0) throw Error(error.what());
            if (sqlite3_total_changes64(connection_.raw()) != changes_before) return false;
            ++counters.failed_products;
            rows.push_back(failed_row(product, error.what()));
        }
        checked(i);
    }
    try {
        for (const std::int64_t product_id : pending_order_)
            write_published_sync_row(connection_, pending_syncs_.at(product_id));
    } catch (const std::exception& error) {
        if (sqlite3_get_autocommit(connection_.raw()) != 0) throw Error(error.what());
        return false;
    }
    return true;
}

void PublishedPageWriter::write_careful(std::span<const PublishedMarketplaceProduct> listings,
                                        const PageMatches* matches, PublishedImportCounters& counters,
                                        std::vector<PublishedProductRow>& rows,
                                        const std::function<void(std::size_t)>& checked) {
    for (std::size_t i = 0; i < listings.size(); ++i) {
        const PublishedMarketplaceProduct& product = listings[i];
        PublishedImportCounters before = counters;
        connection_.execute(R"sql(SAVEPOINT published_listing)sql");
        if (catalog_) catalog_->begin();
        try {
            rows.push_back(process_published_product(product, matches, Road::careful, counters));
            connection_.execute(R"sql(RELEASE published_listing)sql");
            if (catalog_) catalog_->keep();
        } catch (const std::exception& error) {
            // Only this listing's writes go; a failure to roll back ends the run.
            if (catalog_) catalog_->drop();
            connection_.execute(R"sql(ROLLBACK TO published_listing)sql");
            connection_.execute(R"sql(RELEASE published_listing)sql");
            counters = before;
            ++counters.failed_products;
            rows.push_back(failed_row(product, error.what()));
        }
        checked(i);
    }
}

void PublishedPageWriter::sync(PublishedSyncWrite write, Road road) {
    PublishedSyncRow row = published_sync_row(write);
    if (road == Road::careful) return write_published_sync_row(connection_, row);
    const auto [stored, inserted] = pending_syncs_.try_emplace(row.product_id);
    if (inserted) {
        pending_order_.push_back(row.product_id);
        stored->second = std::move(row);
    } else {
        merge_published_sync_row(stored->second, std::move(row));
    }
}

PublishedProductRow PublishedPageWriter::process_published_product(const PublishedMarketplaceProduct& product,
                                                                   const PageMatches* matches, Road road,
                                                                   PublishedImportCounters& counters) {
    if (published_product_is_inactive(product)) {
        ++counters.ignored_products;
        return build_published_product_row(product, "ignored", std::nullopt, std::nullopt,
                                           "Pazaryerindeki ürün pasif/arsiv durumunda görünüyor.");
    }
    if (const std::optional<HandMatch> hand = hand_match(product)) {
        sync({.product_id = hand->product_id,
              .marketplace_id = context_.marketplace_id,
              .marketplace_code = context_.marketplace_code,
              .external_product_id = hand_match_key(product),
              .product = &product,
              .status = "manual_matched",
              .message = "Yayındaki ürün manuel olarak local ürün havuzuna bağlandı.",
              .now = context_.now},
             road);
        if (hand->variant_id)
            record_matched_listing_codes(connection_, context_.marketplace_id, hand->product_id,
                                         *hand->variant_id, product.barcode, product.stock_code,
                                         context_.now);
        ++counters.auto_matched_variants;
        return build_published_product_row(product, "auto_matched", hand->product_id, hand->variant_id,
                                           "Manuel eşleştirmeyle bağlanan ürün bulundu.");
    }
    const std::optional<LocalVariantMatch> match =
        matches ? matches->find(product) : match_local_variant(connection_, product);
    if (match) {
        sync({.product_id = match->product_id,
              .marketplace_id = context_.marketplace_id,
              .marketplace_code = context_.marketplace_code,
              .external_product_id = published_marketplace_product_id(product),
              .product = &product,
              .status = "matched",
              .message = "Yayındaki ürün barkod/SKU ile mevcut ürün havuzuna bağlandı.",
              .now = context_.now},
             road);
        record_matched_listing_codes(connection_, context_.marketplace_id, match->product_id,
                                     match->variant_id, product.barcode, product.stock_code, context_.now);
        ++counters.auto_matched_variants;
        return build_published_product_row(product, "auto_matched", match->product_id, match->variant_id,
                                           "Barkod/SKU ile mevcut varyant bulundu.");
    }
    if (!context_.create_missing) {
        ++counters.manual_review_products;
        return build_published_product_row(product, "manual_review", std::nullopt, std::nullopt,
                                           "Local ürün havuzunda barkod/SKU eşleşmesi bulunamadı.");
    }
    if (!catalog_) throw Error("Pazaryeri import kaynağı hazırlanamadı.");
    const UpsertedPublishedProduct written = catalog_->upsert(product);
    // With the listing's writes: a product is never left without its sync row.
    sync({.product_id = written.product_id,
          .marketplace_id = context_.marketplace_id,
          .marketplace_code = context_.marketplace_code,
          .external_product_id = published_marketplace_product_id(product),
          .product = &product,
          .status = "imported",
          .message = "Yayındaki ürün yeni ürün olarak içeri alındı.",
          .now = context_.now},
         road);
    if (written.product_created) ++counters.created_products;
    ++counters.created_variants;
    return build_published_product_row(product, "created", written.product_id, written.variant_id,
                                       "Barkod/SKU eşleşmesi bulunamadı; yeni ürün olarak açıldı.");
}

}  // namespace velmora::marketplace
