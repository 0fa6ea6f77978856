#include <fmt/format.h>

#include <exception>
#include <map>
#include <set>

#include "commands/marketplace_accounts.hpp"
#include "core/jobs/approval_reads.hpp"
#include "core/marketplaces/account_key_state.hpp"
#include "core/marketplaces/marketplace_accounts.hpp"
#include "core/marketplaces/marketplace_http_client.hpp"
#include "core/marketplaces/published_page_reading.hpp"
#include "core/marketplaces/published_page_writer.hpp"
#include "core/marketplaces/published_product_keys.hpp"
#include "core/progress_throttle.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"

namespace velmora {

namespace {

using namespace std::chrono_literals;

// Events of one run: a few a second at most; the first event of each phase, every
// notice and the last event of each phase always go out (a throttled event is held until
// a later one of its phase replaces it, and sent before the next event that must go out).
class ImportProgress {
public:
    explicit ImportProgress(EventSink& events) : events_(events) {}

    void always(std::string phase, std::string message, std::uint64_t current, std::uint64_t total) {
        throttle_.always([&] { send(std::move(phase), std::move(message), current, total); });
    }
    void maybe(std::string phase, std::string message, std::uint64_t current, std::uint64_t total) {
        maybe(std::move(phase), current, total, [message = std::move(message)] { return message; });
    }
    //! The message is made only for an event that goes out; `message` is kept until then.
    template <typename Message>
    void maybe(std::string_view phase, std::uint64_t current, std::uint64_t total, Message message) {
        if (!phases_.contains(phase)) return always(std::string(phase), message(), current, total);
        throttle_.offer(phase, [this, phase = std::string(phase), current, total,
                                message = std::move(message)] { send(phase, message(), current, total); });
    }

    //! Whether an event of the phase has gone out.
    bool started(std::string_view phase) const { return phases_.contains(phase); }

private:
    void send(std::string phase, std::string message, std::uint64_t current, std::uint64_t total) {
        phases_.insert(phase);
        const std::uint64_t shown = total == 0 ? 1 : total;
        const double percent =
            std::min(100.0, static_cast<double>(current) / static_cast<double>(shown) * 100.0);
        try {
            emit_event(events_, kPublishedProductsImportProgress,
                       PublishedProductsImportProgress{std::move(phase), std::move(message), current, shown,
                                                       percent});
        } catch (...) {
            // A page that cannot be told is no reason to stop the run.
        }
    }

    EventSink& events_;
    ProgressThrottle throttle_{250ms};
    std::set<std::string, std::less<>> phases_;
};

marketplace::MarketplaceAccountCredentialsRow trendyol_account(const ActiveCatalogLink& link,
                                                               std::int64_t account_id,
                                                               std::string_view wrong_marketplace,
                                                               MarketplaceAccountContext* loaded = nullptr) {
    MarketplaceAccountContext account;
    {
        db::Connection connection = link.pool.acquire();
        account = marketplace::load_marketplace_account(connection, account_id);
    }
    if (account.marketplace_code != "trendyol") throw Error(std::string(wrong_marketplace));
    marketplace::MarketplaceAccountCredentialsRow row =
        marketplace::adapter_account(account, link.profile_code);
    if (loaded) *loaded = std::move(account);
    return row;
}

std::string summary_message(const PublishedProductImportResult& result, bool create_missing,
                            const marketplace::PublishedReadTally& read) {
    std::string message =
        create_missing
            ? fmt::format(
                  "{} Trendyol kaydı okundu; {} kayıt eşleşti, {} yeni ürün kartı ve {} yeni varyant/kayıt "
                  "açıldı, {} kayıt yönetim dışı bırakıldı.",
                  result.fetched_products, result.auto_matched_variants, result.created_products,
                  result.created_variants, result.ignored_products)
            : fmt::format(
                  "{} Trendyol kaydı analiz edildi; {} kayıt eşleşti, {} kayıt manuel kontrol bekliyor, {} "
                  "kayıt yönetim dışı bırakıldı.",
                  result.fetched_products, result.auto_matched_variants, result.manual_review_products,
                  result.ignored_products);
    if (result.failed_products > 0)
        message += fmt::format(" {} kayıt yazılamadı ve geri alındı.", result.failed_products);
    if (read.stop_reason)
        message += fmt::format(" Okuma {}. sayfadan sonra durdu ({}); {} ürün okundu.", read.pages,
                               *read.stop_reason, read.listings);
    if (result.unread_listings > 0)
        message += fmt::format(
            " Okuma listenin sonuna varmadan durdu: Trendyol'un bildirdiği {} ürün okunamadı; aktarımı "
            "yeniden başlatın.",
            result.unread_listings);
    return message;
}

// The listings of one run, processed page by page as the pages arrive, on one
// connection held from the first page on.
class ListingWriter {
public:
    ListingWriter(const db::Pool& pool, marketplace::PublishedImportContext context,
                  PublishedProductImportResult& result, ImportProgress& progress)
        : pool_(pool), context_(std::move(context)), result_(result), progress_(progress) {}

    void write_page(const marketplace::PublishedProductsPage& page, std::uint64_t expected_total) {
        if (!pages_) pages_.emplace(pool_.acquire(), context_);
        // Positions count listings, as the total does: a page's records (one per variant)
        // are spread over its listings. A page written again after a rollback tells no
        // position twice.
        const std::uint64_t records = std::max<std::size_t>(page.products.size(), 1);
        const std::uint64_t listings = page.listings.value_or(page.products.size());
        const auto checked = [&](std::size_t index) {
            const std::uint64_t position = listings_done_ + (index + 1) * listings / records;
            if (position <= told_) return;
            told_ = position;
            const std::uint64_t shown = std::max(expected_total, position);
            progress_.maybe("process", position, shown, [position, shown] {
                return fmt::format("Ürünler işleniyor. {} / {} kayıt kontrol edildi.", position, shown);
            });
        };
        std::vector<PublishedProductRow> rows = pages_->write_page(page.products, checked);
        flags_[page.page] = listing_flags(page.products);
        committed_ += page.products.size();
        listings_done_ += listings;
        for (PublishedProductRow& row : rows) keep(std::move(row));
    }

    std::uint64_t committed() const { return committed_; }
    //! The listings read, each counted by its own fields; `total` stays as Trendyol states it.
    PublishedProductCounts read_counts(std::uint64_t total) const {
        PublishedProductCounts counts{.total = total};
        std::uint64_t listings = 0;
        for (const auto& [page, flags] : flags_) {
            listings += flags.listings;
            counts.on_sale += flags.on_sale;
            counts.locked += flags.locked;
            counts.archived += flags.archived;
        }
        counts.not_on_sale = listings - counts.on_sale;
        return counts;
    }
    //! Listings written, the unit the progress counts in.
    std::uint64_t listings() const { return listings_done_; }
    marketplace::PublishedImportCounters counters() const { return pages_ ? pages_->counters() : released_; }
    //! Gives the run's connection back, keeping its figures: what the answers said of the
    //! account's key is written on the same pool once the read ends.
    void release() {
        if (!pages_) return;
        released_ = pages_->counters();
        pages_.reset();
    }

private:
    // The answer lists the first listings and, after them, those that want the user's
    // attention, up to a bound each; the rest are counted.
    static constexpr std::size_t kFirstItems = 1000;
    static constexpr std::size_t kLaterItems = 1000;

    struct ListingFlags {
        std::uint64_t listings = 0;
        std::uint64_t on_sale = 0;
        std::uint64_t locked = 0;
        std::uint64_t archived = 0;
    };

    // A page's listings (its records grouped by content, else main product id) by the flags
    // any of their variants carries; a page written again is counted once.
    static ListingFlags listing_flags(const std::vector<marketplace::PublishedMarketplaceProduct>& records) {
        struct Flags {
            bool on_sale = false;
            bool locked = false;
            bool archived = false;
        };
        std::map<std::string, Flags> listings;
        std::size_t unnamed = 0;
        for (const marketplace::PublishedMarketplaceProduct& record : records) {
            const std::string key = record.content_id        ? "c:" + *record.content_id
                                    : record.product_main_id ? "m:" + *record.product_main_id
                                                             : "#" + std::to_string(unnamed++);
            Flags& flags = listings[key];
            flags.on_sale = flags.on_sale || record.on_sale;
            flags.locked = flags.locked || record.locked;
            flags.archived = flags.archived || record.archived;
        }
        ListingFlags out{.listings = listings.size()};
        for (const auto& [key, flags] : listings) {
            out.on_sale += flags.on_sale ? 1 : 0;
            out.locked += flags.locked ? 1 : 0;
            out.archived += flags.archived ? 1 : 0;
        }
        return out;
    }

    void keep(PublishedProductRow&& row) {
        const bool attention = row.status == "failed" || row.status == "manual_review";
        if (result_.items.size() < kFirstItems || (attention && later_kept_ < kLaterItems)) {
            if (result_.items.size() >= kFirstItems) ++later_kept_;
            result_.items.push_back(std::move(row));
            return;
        }
        PublishedUnlistedItems& rest = result_.unlisted_items;
        ++rest.total;
        if (row.status == "auto_matched") {
            ++rest.auto_matched;
        } else if (row.status == "created") {
            ++rest.created;
        } else if (row.status == "manual_review") {
            ++rest.manual_review;
        } else if (row.status == "ignored") {
            ++rest.ignored;
        } else {
            ++rest.failed;
        }
    }

    db::Pool pool_;
    marketplace::PublishedImportContext context_;
    PublishedProductImportResult& result_;
    ImportProgress& progress_;
    std::optional<marketplace::PublishedPageWriter> pages_;
    marketplace::PublishedImportCounters released_;
    std::uint64_t committed_ = 0;
    std::uint64_t listings_done_ = 0;
    std::uint64_t told_ = 0;
    std::size_t later_kept_ = 0;
    std::map<std::uint64_t, ListingFlags> flags_;
};

// Tells a reading's progress: once writing has begun the process events do, and the run
// never goes back to "fetch" (pages are written as they arrive).
void tell_reading(ImportProgress& progress, const std::string& message, std::uint64_t current,
                  std::uint64_t shown, marketplace::ReadReport report) {
    if (progress.started("process")) {
        if (report == marketplace::ReadReport::notice) progress.always("process", message, current, shown);
    } else if (report == marketplace::ReadReport::notice) {
        progress.always("fetch", message, current, shown);
    } else {
        progress.maybe("fetch", message, current, shown);
    }
}

// Counts the account's listing, then reads it page by page into `writer`; answers the
// records read.
std::uint64_t read_listing(const marketplace::MarketplaceAccountCredentialsRow& reader,
                           const marketplace::MarketplaceHttpClient& client,
                           const ImportPublishedProductsRequest& request, ImportProgress& progress,
                           ListingWriter& writer, PublishedProductImportResult& result,
                           marketplace::PublishedReadTally& tally) {
    progress.always("counts", "Pazaryerindeki ürün sayıları okunuyor.", 0, 1);
    result.counts = marketplace::count_published_products(reader, client);
    const std::uint64_t total = result.counts->total;
    progress.always("fetch", "Trendyol ürün sayıları okundu, ürün sayfaları çekiliyor.", 0, total);
    return marketplace::read_published_product_pages(
        total, request.max_pages,
        [&](std::uint64_t page, const std::optional<std::string>& token) {
            return marketplace::fetch_published_products_page(
                reader, client, page, marketplace::kPublishedPageSize, std::nullopt, token);
        },
        [&](marketplace::PublishedProductsPage&& page) { writer.write_page(page, total); },
        [&](const std::string& message, std::uint64_t current, std::uint64_t shown,
            marketplace::ReadReport report) { tell_reading(progress, message, current, shown, report); },
        &tally);
}

// The failure's text, with what the run had written before it.
std::string interrupted_text(const std::exception& error, const ListingWriter& writer, bool create_missing) {
    std::string text = error.what();
    if (writer.committed() > 0 && create_missing) {
        text = fmt::format(
            "{} Aktarım yarıda kesildi: {} kayıt işlenip kaydedildi. Aktarımı yeniden başlatınca kalan "
            "kayıtlar "
            "kopya oluşturmadan tamamlanır.",
            text, writer.committed());
    } else if (writer.committed() > 0) {
        // A preview creates nothing: only its matches were recorded.
        const marketplace::PublishedImportCounters done = writer.counters();
        text = fmt::format(
            "{} Analiz yarıda kesildi: {} kayıt incelendi; {} kayıt eşleşip bağlantısı kaydedildi, {} "
            "kayıt "
            "manuel kontrol bekliyor, {} kayıt yönetim dışı bırakıldı. Yeni ürün açılmadı.",
            text, writer.committed(), done.auto_matched_variants, done.manual_review_products,
            done.ignored_products);
    }
    return text;
}

// The run's figures and summary, from what was read and written.
void fill_result(PublishedProductImportResult& result, const ListingWriter& writer, std::uint64_t read,
                 const marketplace::PublishedReadTally& tally, bool create_missing) {
    const marketplace::PublishedImportCounters counters = writer.counters();
    result.fetched_products = read;
    result.fetched_variants = read;
    result.auto_matched_variants = counters.auto_matched_variants;
    result.created_products = counters.created_products;
    result.created_variants = counters.created_variants;
    result.manual_review_products = counters.manual_review_products;
    result.ignored_products = counters.ignored_products;
    result.failed_products = counters.failed_products;
    if (tally.stated_total > tally.listings) result.unread_listings = tally.stated_total - tally.listings;
    result.message = summary_message(result, create_missing, tally);
}

}  // namespace

PublishedProductImportResult import_published_products(const AppState& state, EventSink& events,
                                                       const ImportPublishedProductsRequest& request) {
    if (request.account_id < 1) throw Error("Yayındaki ürünleri almak için Trendyol hesabı seçilmeli.");
    const ActiveCatalogLink link = state.active_catalog_link();
    ensure_catalog_scope_editable(link.catalog_scope);
    MarketplaceAccountContext account;
    const marketplace::MarketplaceAccountCredentialsRow reader =
        trendyol_account(link, request.account_id,
                         "Yayındaki ürünleri içeri alma akışı şu an sadece Trendyol için aktif.", &account);
    const marketplace::MarketplaceHttpClient client = marketplace::build_marketplace_http_client();

    ImportProgress progress(events);
    PublishedProductImportResult result;
    ListingWriter writer(link.pool,
                         {.marketplace_id = account.marketplace_id,
                          .marketplace_code = account.marketplace_code,
                          .create_missing = request.create_missing,
                          .now = clock::now_rfc3339(),
                          .marketplace_name = account.marketplace_name},
                         result, progress);
    std::uint64_t read = 0;
    marketplace::PublishedReadTally tally;
    try {
        read = marketplace::watch_account_key(
            link.pool, reader.account_id, marketplace::kKeyRoadPublishedProducts, [&] {
                struct Released {
                    ListingWriter& writer;
                    ~Released() { writer.release(); }
                } released{writer};
                return read_listing(reader, client, request, progress, writer, result, tally);
            });
    } catch (const std::exception& error) {
        const std::string text = interrupted_text(error, writer, request.create_missing);
        progress.always("failed", text, writer.listings(),
                        std::max<std::uint64_t>(result.counts ? result.counts->total : 0, writer.listings()));
        throw Error(text);
    }

    result.counts = writer.read_counts(result.counts ? result.counts->total : 0);
    fill_result(result, writer, read, tally, request.create_missing);
    // What the listing did not show as approved is asked of Trendyol's filters again.
    if (jobs::count_waiting_approvals(link.pool, account.marketplace_id) > 0)
        jobs::queue_trendyol_approval_reads(link.pool, account.marketplace_id, clock::now(), std::nullopt,
                                            true);
    // Listings, as every event of the run counts them.
    const std::uint64_t done = std::max<std::uint64_t>(writer.listings(), 1);
    progress.always("done", "Yayındaki ürünleri içeri alma işlemi tamamlandı.", done, done);
    return result;
}

PublishedProductCounts get_published_product_counts(const AppState& state,
                                                    const PublishedProductCountsRequest& request) {
    if (request.account_id < 1) throw Error("Ürün sayısını okumak için Trendyol hesabı seçilmeli.");
    const ActiveCatalogLink link = state.active_catalog_link();
    const marketplace::MarketplaceAccountCredentialsRow reader = trendyol_account(
        link, request.account_id, "Yayındaki ürün sayısı şu an sadece Trendyol için okunuyor.");
    return marketplace::watch_account_key(link.pool, reader.account_id,
                                          marketplace::kKeyRoadPublishedProducts, [&] {
                                              return marketplace::count_published_products(
                                                  reader, marketplace::build_marketplace_http_client());
                                          });
}

}  // namespace velmora
