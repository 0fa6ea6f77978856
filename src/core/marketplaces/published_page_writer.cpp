#include "core/marketplaces/published_page_writer.hpp"

#include <fmt/format.h>
#include <sqlite3.h>

#include <algorithm>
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
// With `others`, the names of the other products each key's rows name (a fourth column).
void read_matches(db::Connection& connection, std::string_view sql, const nlohmann::json& keys,
                  std::int64_t marketplace_id, std::unordered_map<std::string, LocalVariantMatch>& into,
                  std::unordered_map<std::string, std::vector<std::string>>* others = nullptr) {
    if (keys.empty()) return;
    db::Statement stmt = connection.prepare(sql);
    stmt.bind_all(keys.dump(), marketplace_id);
    std::unordered_map<std::string, std::vector<std::int64_t>> seen;
    while (stmt.step()) {
        const std::string key = stmt.column_text(0);
        const std::int64_t product_id = stmt.column_int64(1);
        const auto [found, first] =
            into.try_emplace(key, LocalVariantMatch{product_id, stmt.column_int64(2)});
        if (!others || first) continue;
        std::vector<std::int64_t>& named = seen[key];
        if (product_id == found->second.product_id ||
            std::find(named.begin(), named.end(), product_id) != named.end())
            continue;
        named.push_back(product_id);
        (*others)[key].push_back(stmt.column_text(3));
    }
}

// The keys a hand match may have been saved under for the record: first those that name
// the record alone (barcode, SKU, variant id), then those of its listing (marketplace
// product id, main id); trimmed, blanks left out.
std::vector<std::pair<std::string, bool>> hand_match_keys(const PublishedMarketplaceProduct& product) {
    std::vector<std::pair<std::string, bool>> keys;
    const auto add = [&](const std::optional<std::string>& value, bool record_key) {
        if (const auto trimmed = trimmed_value(value)) keys.emplace_back(std::string(*trimmed), record_key);
    };
    add(product.barcode, true);
    add(product.stock_code, true);
    add(product.variant_id, true);
    add(product.content_id, false);
    add(product.product_main_id, false);
    return keys;
}

// What tells one record of a listing from another within a run.
std::string record_identity(const PublishedMarketplaceProduct& product) {
    return first_non_empty_in_list({product.barcode, product.stock_code, product.variant_id,
                                    published_marketplace_product_id(product)})
        .value_or(product.title);
}

bool same_code(const std::optional<std::string>& saved, const std::optional<std::string>& listed) {
    const auto a = trimmed_value(saved);
    const auto b = trimmed_value(listed);
    return a && b && *a == *b;
}

PublishedProductRow failed_row(const PublishedMarketplaceProduct& product, std::string_view error) {
    return build_published_product_row(
        product, "failed", std::nullopt, std::nullopt,
        fmt::format("Kayıt yazılamadı, değişiklikleri geri alındı: {}", error));
}

}  // namespace

std::optional<LocalVariantMatch> PublishedPageWriter::PageMatches::find(
    const PublishedMarketplaceProduct& product) const {
    if (const auto barcode = variant_code_match_key(product.barcode)) {
        if (const auto found = by_barcode.find(*barcode); found != by_barcode.end()) return found->second;
    }
    if (const auto sku = variant_code_match_key(product.stock_code)) {
        if (const auto found = by_sku.find(*sku); found != by_sku.end()) return found->second;
    }
    return std::nullopt;
}

std::vector<std::string> PublishedPageWriter::PageMatches::others(const PublishedMarketplaceProduct& product,
                                                                  const LocalVariantMatch& match) const {
    const auto barcode = variant_code_match_key(product.barcode);
    if (!barcode) return {};
    const auto matched = by_barcode.find(*barcode);
    if (matched == by_barcode.end() || matched->second.variant_id != match.variant_id) return {};
    const auto found = barcode_others.find(*barcode);
    return found == barcode_others.end() ? std::vector<std::string>() : found->second;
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
        if (const auto barcode = variant_code_match_key(product.barcode)) barcodes.push_back(*barcode);
    }
    // Codes match as a seller reads them: blanks, leading zeros and letter case aside.
    // One barcode, one listing: of the variants that carry it, that of the product listed with
    // it on the marketplace, else an active one of the oldest product (as readiness holds it).
    read_matches(connection_, R"sql(
        SELECT k.value, v.product_id, v.id, p.name FROM json_each(?1) k
        JOIN product_variants v ON ltrim(lower(trim(v.barcode)), '0') = k.value
        JOIN products p ON p.id = v.product_id LEFT JOIN xml_sources s ON s.id = p.xml_source_id
        WHERE s.id IS NULL OR s.source_type <> 'marketplace'
        ORDER BY EXISTS (SELECT 1 FROM marketplace_listing_codes c WHERE c.marketplace_id = ?2
                 AND c.product_id = v.product_id AND ltrim(lower(trim(c.barcode)), '0') = k.value) DESC,
                 v.status = 'active' DESC, p.id, v.id
    )sql",
                 barcodes, context_.marketplace_id, matches.by_barcode, &matches.barcode_others);
    // The SKU only of a listing its barcode did not match.
    nlohmann::json skus = nlohmann::json::array();
    for (const PublishedMarketplaceProduct& product : listings) {
        if (published_product_is_inactive(product)) continue;
        if (const auto barcode = variant_code_match_key(product.barcode);
            barcode && matches.by_barcode.contains(*barcode))
            continue;
        if (const auto sku = variant_code_match_key(product.stock_code)) skus.push_back(*sku);
    }
    read_matches(connection_, R"sql(
        SELECT k.value, v.product_id, v.id FROM json_each(?1) k
        JOIN product_variants v ON ltrim(lower(trim(v.sku)), '0') = k.value
        JOIN products p ON p.id = v.product_id LEFT JOIN xml_sources s ON s.id = p.xml_source_id
        WHERE (s.id IS NULL OR s.source_type <> 'marketplace') AND ?2 IS NOT NULL
        ORDER BY v.updated_at DESC, v.id DESC
    )sql",
                 skus, context_.marketplace_id, matches.by_sku);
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
        for (auto& [key, record_key] : hand_match_keys(product)) keys.push_back(std::move(key));
    }
    if (keys.empty()) return found;
    db::Statement stmt = connection_.prepare(R"sql(
        SELECT l.external_product_id, l.product_id, v.id, l.barcode, l.sku FROM marketplace_variant_links l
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
        match.barcode = stmt.column_optional_text(3);
        match.sku = stmt.column_optional_text(4);
        found.emplace(stmt.column_text(0), std::move(match));
    }
    return found;
}

// The hand match the record falls under: one saved under a key of the record itself
// before one saved under its listing's.
std::optional<PublishedPageWriter::HandLink> PublishedPageWriter::hand_link(
    const PublishedMarketplaceProduct& product) const {
    if (hand_matches_.empty()) return std::nullopt;
    for (auto& [key, record_key] : hand_match_keys(product)) {
        if (const auto found = hand_matches_.find(key); found != hand_matches_.end())
            return HandLink{.key = std::move(key), .match = found->second, .record_key = record_key};
    }
    return std::nullopt;
}

bool PublishedPageWriter::claimed_by_other(std::int64_t variant_id, const std::string& record) const {
    const auto found = claimed_variants_.find(variant_id);
    return found != claimed_variants_.end() && found->second != record;
}

// The matched product's variant the record lands on: the one with its barcode (its own,
// or the one the marketplace knows it by), else its SKU; else the variant chosen by hand
// when the match was saved from this record (by its own key, or with its barcode or SKU,
// or from a listing saved without either, whose first record takes it). None when that
// variant holds another record of the run already.
std::optional<std::int64_t> PublishedPageWriter::hand_variant(const PublishedMarketplaceProduct& product,
                                                              const HandLink& link,
                                                              const std::string& record) {
    const std::int64_t product_id = link.match.product_id;
    std::optional<std::int64_t> found;
    if (const auto barcode = trimmed_value(product.barcode)) {
        found = find_variant_by_match_field(connection_, "barcode", *barcode, product_id);
        if (!found) {
            db::Statement listed = connection_.prepare(R"sql(
                SELECT variant_id FROM marketplace_listing_codes WHERE marketplace_id = ? AND product_id = ?
                AND barcode = ? LIMIT 1
            )sql");
            listed.bind_all(context_.marketplace_id, product_id, *barcode);
            if (listed.step()) found = listed.column_int64(0);
        }
    }
    if (!found) {
        if (const auto sku = trimmed_value(product.stock_code))
            found = find_variant_by_match_field(connection_, "sku", *sku, product_id);
    }
    if (!found && link.match.variant_id) {
        const bool saved_from_record = link.record_key || same_code(link.match.barcode, product.barcode) ||
                                       same_code(link.match.sku, product.stock_code) ||
                                       (!trimmed_value(link.match.barcode) && !trimmed_value(link.match.sku));
        if (saved_from_record) found = link.match.variant_id;
    }
    if (found && claimed_by_other(*found, record)) return std::nullopt;
    return found;
}

// A record of a hand-matched listing: on its variant of the matched product, else a new
// variant of that product (with `create_missing`), else left for review.
PublishedProductRow PublishedPageWriter::place_hand_matched(const PublishedMarketplaceProduct& product,
                                                            const HandLink& link, Road road,
                                                            PublishedImportCounters& counters) {
    const std::int64_t product_id = link.match.product_id;
    const std::string record = record_identity(product);
    std::optional<std::int64_t> variant_id = hand_variant(product, link, record);
    const bool created = !variant_id && context_.create_missing;
    if (created) {
        variant_id = add_published_variant(connection_, context_.now, product_id, product);
        // What the run knew of the product's variants no longer holds.
        if (catalog_) catalog_->forget();
    }
    if (!variant_id) {
        ++counters.manual_review_products;
        return build_published_product_row(
            product, "manual_review", product_id, std::nullopt,
            "Manuel eşleştirilen üründe bu kaydın barkod/SKU'suyla eşleşen boş varyant yok; eşleştirme "
            "bekliyor.");
    }
    claimed_variants_.insert_or_assign(*variant_id, record);
    sync({.product_id = product_id,
          .marketplace_id = context_.marketplace_id,
          .marketplace_code = context_.marketplace_code,
          .external_product_id = link.key,
          .product = &product,
          .status = "manual_matched",
          .message = "Yayındaki ürün manuel olarak local ürün havuzuna bağlandı.",
          .now = context_.now},
         road);
    record_matched_listing_codes(connection_, context_.marketplace_id, product_id, *variant_id,
                                 product.barcode, product.stock_code, context_.now);
    if (created) {
        ++counters.created_variants;
        return build_published_product_row(product, "created", product_id, variant_id,
                                           "Manuel eşleştirilen ürüne yeni varyant olarak eklendi.");
    }
    ++counters.auto_matched_variants;
    return build_published_product_row(product, "auto_matched", product_id, variant_id,
                                       "Manuel eşleştirmeyle bağlanan ürün bulundu.");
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
    if (const std::optional<HandLink> link = hand_link(product))
        return place_hand_matched(product, *link, road, counters);
    std::optional<LocalVariantMatch> match =
        matches ? matches->find(product) : match_local_variant(connection_, product);
    const std::string record = record_identity(product);
    // A variant another record of the run landed on takes no second one.
    if (match && claimed_by_other(match->variant_id, record)) match.reset();
    if (match) {
        claimed_variants_.insert_or_assign(match->variant_id, record);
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
        // One barcode, one listing: the other products that carry it are named, never linked.
        std::string reason = "Barkod/SKU ile mevcut varyant bulundu.";
        if (matches)
            for (const std::string& other : matches->others(product, *match))
                reason += fmt::format(" Barkod {} \"{}\" ürününde de var; ilan yalnız bu ürüne bağlandı.",
                                      text::trim(product.barcode.value_or("")), other);
        return build_published_product_row(product, "auto_matched", match->product_id, match->variant_id,
                                           std::move(reason));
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
