// Wall time of the product pool list over a generated profile database, for every filter
// and search, each called through the command router on its worker threads as the window
// calls it (its answer written), side by side with its plain SQL: one statement that
// writes each filter as the rules say it (the search folded on the fly with
// `velmora_fold`), newest first and cut at 200, then the page's rows with its two
// grouped summaries (variants and sync records). Both must answer the same ids in the
// same order; a difference is printed.
//
// The database: `products` products with three variants each (333,334 give 1,000,002),
// ids scattered over a wider range, `updated_at` shuffled, names of Turkish words in
// mixed case, eight sources of unequal size, a product image for six in seven, marketplace
// sync records for a third, and 1–3 % of the products in each rarer shape (no price, a
// negative stock, unmanaged, an error); a copy of it where every product has an image.
// Then the unfiltered page through the command router beside its plain SQL,
// `list_xml_sources` beside its plain read of the source rows, and the first load (the
// start-up commands issued at once through the router) beside the same on an empty
// profile. Each figure is the median of the timed runs after one warm-up.
//
//   bench_product_list [data-dir] [products] [runs] [case]   (default: bench/data, 100000, 7;
//                                                             a case name part: only those cases;
//                                                             --generate: only make the database)

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "bench_line.hpp"
#include "commands/products/products.hpp"
#include "core/database/connection_settings.hpp"
#include "core/database/database.hpp"
#include "core/event_sink.hpp"
#include "core/products/product_list.hpp"
#include "core/profiles/registry.hpp"
#include "lib/command_answer.hpp"
#include "lib/command_router.hpp"
#include "platform/runtime.hpp"
#include "platform/text.hpp"
#include "records/json_writer.hpp"

namespace fs = std::filesystem;
using velmora::ProductListRequest;

namespace {

const char* const kWords[] = {"Kadın", "Erkek", "Çocuk", "Gömlek", "Elbise", "İpek",  "Keten", "Işık",
                              "Şal",   "Ceket", "Örgü",  "Ütü",    "Atkı",   "Pamuk", "Deri",  "Ağaç"};
const char* const kBrands[] = {"Özgür Tekstil", "Çağdaş Moda", "Işık Giyim", "Ünal Spor", ""};
const char* const kCategories[] = {"Giyim > Kadın > Elbise", "Giyim > Erkek > Gömlek", "Ev > Mutfak",
                                   "Ayakkabı > Spor"};
constexpr int kSources = 8;

// A source for the product: the first holds about a quarter, the rest share the others.
int source_of(int p) { return p % 4 == 0 ? 1 : 2 + p % (kSources - 1); }

// A deterministic scatter of 0..n-1 over a wider range (ids as years of imports and
// deletions leave them).
std::int64_t scattered_id(int p) { return 1 + (static_cast<std::int64_t>(p) * 7919) % 1000003 * 3 + p % 3; }

void generate(const fs::path& path, int products) {
    velmora::db::Pool pool = velmora::db::open_profile_database(path);
    // One transaction of the whole seed: a page cache that holds it writes each page once.
    velmora::db::Transaction tx = pool.begin_write();
    tx.execute(R"sql(PRAGMA cache_size = -3000000)sql");
    for (int s = 1; s <= kSources; ++s) {
        tx.execute(
            R"sql(INSERT INTO suppliers (id, name, created_at, updated_at) VALUES (?, ?, 't', 't'))sql", s,
            "Tedarikçi " + std::to_string(s));
        tx.execute(
            R"sql(
                INSERT INTO xml_sources (id, supplier_id, name, source_type, created_at, updated_at)
                VALUES (?, ?, ?, 'url', 't', 't')
            )sql",
            s, s, "Feed " + std::to_string(s));
    }
    // Three of the four category paths and every brand mapped on Trendyol.
    for (int c = 0; c < 3; ++c) {
        tx.execute(
            R"sql(
                INSERT INTO category_mappings (marketplace_id, source_category_path, marketplace_category_id,
                is_active, created_at, updated_at) VALUES (1, ?, ?, 1, 't', 't')
            )sql",
            kCategories[c], std::to_string(c + 1));
    }
    for (int b = 0; b < 4; ++b) {
        tx.execute(
            R"sql(
                INSERT INTO brand_mappings (marketplace_id, source_brand, marketplace_brand_id, is_approved,
                created_at, updated_at) VALUES (1, ?, ?, 1, 't', 't')
            )sql",
            kBrands[b], std::to_string(b + 1));
    }
    std::int64_t variant_id = 0;
    for (int p = 1; p <= products; ++p) {
        const unsigned h = static_cast<unsigned>(p) * 2654435761u;
        // Updated over a year in an order unrelated to the id, as imports and edits leave it.
        const unsigned spread = h % 31536000u;
        char updated[32];
        std::snprintf(updated, sizeof updated, "2025-%02u-%02uT%02u:%02u:%02u+00:00", spread / 2628000 + 1,
                      spread % 2628000 / 86400 % 28 + 1, spread / 3600 % 24, spread / 60 % 60, spread % 60);
        const std::int64_t id = scattered_id(p);
        const int source = source_of(p);
        const char* brand = kBrands[p % 5];
        // Three words, one in ten in capitals (as some feeds write them).
        std::string name = std::string(kWords[h % 16]) + " " + kWords[(h >> 4) % 16] + " " +
                           kWords[(h >> 8) % 16] + " Model " + std::to_string(p);
        if (p % 10 == 3) name = velmora::text::to_upper(name);
        tx.execute(
            R"sql(
                INSERT INTO products (id, supplier_id, xml_source_id, external_product_code, group_code, name,
                description, brand, category_path, status, created_at, updated_at)
                VALUES (?, ?, ?, ?, ?, ?, 'Pamuklu, rahat kesim.', ?, ?, ?, 'c', ?)
            )sql",
            id, source, source, "URN-" + std::to_string(p), "GRP-" + std::to_string(p / 2), name,
            *brand ? std::optional<std::string>(brand) : std::nullopt, kCategories[p % 4],
            p % 10 ? "active" : "passive", std::string(updated));
        if (p % 7) {
            tx.execute(
                R"sql(
                    INSERT INTO product_images (product_id, image_url, sort_order, created_at)
                    VALUES (?, ?, 0, 'c')
                )sql",
                id, "https://cdn.example.com/p/" + std::to_string(p) + ".jpg");
        }
        for (int v = 0; v < 3; ++v) {
            ++variant_id;
            // The rarer shapes on the first variant: no price (2 %), a negative stock (1.5 %),
            // no barcode (0.5 %).
            const bool first = v == 0;
            tx.execute(
                R"sql(
                    INSERT INTO product_variants (id, product_id, sku, barcode, sale_price, currency,
                    stock_quantity, status, created_at, updated_at)
                    VALUES (?, ?, ?, ?, ?, 'TRY', ?, 'active', 'c', 'u')
                )sql",
                variant_id, id, "SKU-" + std::to_string(variant_id),
                first && p % 199 == 0 ? std::string() : "869" + std::to_string(1000000000 + variant_id),
                first && p % 50 == 7 ? std::nullopt : std::optional<double>(99.9 + (variant_id % 400)),
                first && p % 67 == 5 ? -1 : variant_id % 250);
        }
        if (p % 3 == 0) {
            // A third are listed; of them 6 % unmanaged (2 % of all), 6 % with an error.
            const bool failed = p % 51 == 0;
            tx.execute(
                R"sql(
                    INSERT INTO product_marketplace_syncs (product_id, marketplace_id, marketplace_code,
                    external_product_id, last_publish_status, marketplace_listing_status,
                    last_price_stock_status, is_managed, marketplace_sale_price, created_at, updated_at)
                    VALUES (?, 1, 'trendyol', ?, ?, ?, ?, ?, ?, 'c', 'u')
                )sql",
                id, "TY-" + std::to_string(p), failed ? "failed" : "success",
                p % 97 == 0 ? std::optional<std::string>("on_sale") : std::nullopt,
                p % 89 == 0 ? std::optional<std::string>("pending") : std::nullopt, p % 17 == 0 ? 0 : 1,
                p % 79 == 0 ? std::optional<double>(1.0) : std::nullopt);
        }
    }
    tx.commit();
}

double ms_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

struct Timing {
    double first_ms = 0;
    double second_ms = 0;
};

// Medians of two pieces of work run in turns (the order swapped every round), so a
// shared machine's load falls on both alike; one warm-up run of each first.
Timing in_turns(int runs, const std::function<void()>& first, const std::function<void()>& second) {
    first();
    second();
    std::vector<double> a, b;
    const auto timed = [](const std::function<void()>& work, std::vector<double>& out) {
        const auto start = std::chrono::steady_clock::now();
        work();
        out.push_back(ms_since(start));
    };
    for (int i = 0; i < runs; ++i) {
        if (i % 2) {
            timed(second, b);
            timed(first, a);
        } else {
            timed(first, a);
            timed(second, b);
        }
    }
    return {median(a), median(b)};
}

void fold_function(sqlite3_context* context, int, sqlite3_value** values) {
    if (sqlite3_value_type(values[0]) == SQLITE_NULL) return sqlite3_result_null(context);
    const std::string folded = velmora::text::fold_turkish(
        std::string_view(reinterpret_cast<const char*>(sqlite3_value_text(values[0])),
                         static_cast<std::size_t>(sqlite3_value_bytes(values[0]))));
    sqlite3_result_text(context, folded.data(), static_cast<int>(folded.size()), SQLITE_TRANSIENT);
}

// The plain statement of one request: every filter as the rules write it, in one WHERE
// clause the engine plans alone; ?1 status, ?2 source, ?3 the folded pattern.
std::string plain_page_sql(const ProductListRequest& r) {
    std::string sql = "SELECT p.id FROM products p WHERE 1";
    if (r.status) sql += " AND p.status = ?1";
    if (r.xml_source_id) sql += " AND p.xml_source_id = ?2";
    if (r.query) {
        sql +=
            " AND (velmora_fold(p.name) LIKE ?3 OR velmora_fold(p.brand) LIKE ?3 OR "
            "velmora_fold(p.category_path) "
            "LIKE ?3 OR velmora_fold(p.external_product_code) LIKE ?3 OR velmora_fold(p.group_code) LIKE ?3 "
            "OR EXISTS (SELECT 1 FROM suppliers s WHERE s.id = p.supplier_id AND velmora_fold(s.name) LIKE "
            "?3) "
            "OR EXISTS (SELECT 1 FROM xml_sources x WHERE x.id = p.xml_source_id AND velmora_fold(x.name) "
            "LIKE "
            "?3) OR EXISTS (SELECT 1 FROM product_variants v WHERE v.product_id = p.id AND "
            "(velmora_fold(v.sku) "
            "LIKE ?3 OR velmora_fold(v.barcode) LIKE ?3)))";
    }
    const std::string variants = " FROM product_variants v WHERE v.product_id = p.id";
    const std::string syncs =
        "EXISTS (SELECT 1 FROM product_marketplace_syncs ps WHERE ps.product_id = p.id AND ";
    const std::string category =
        "NOT EXISTS (SELECT 1 FROM category_mappings cm JOIN marketplaces m ON m.id = cm.marketplace_id "
        "WHERE "
        "m.code = 'trendyol' AND cm.source_category_path = p.category_path AND cm.is_active = 1)";
    const std::string brand =
        "NOT EXISTS (SELECT 1 FROM brand_mappings bm JOIN marketplaces m ON m.id = bm.marketplace_id WHERE "
        "m.code = 'trendyol' AND bm.source_brand = p.brand AND bm.is_approved = 1)";
    if (r.issue_filter) {
        const std::string& issue = *r.issue_filter;
        if (issue == "category_missing") sql += " AND " + category;
        if (issue == "brand_missing") sql += " AND " + brand;
        if (issue == "catalog_pending") sql += " AND (" + category + " OR " + brand + ")";
        if (issue == "image_missing")
            sql += " AND NOT EXISTS (SELECT 1 FROM product_images i WHERE i.product_id = p.id)";
        if (issue == "price_missing")
            sql += " AND EXISTS (SELECT 1" + variants + " AND (v.sale_price IS NULL OR v.sale_price <= 0))";
        if (issue == "stock_problem")
            sql += " AND EXISTS (SELECT 1" + variants + " AND v.stock_quantity < 0)";
        if (issue == "barcode_missing")
            sql += " AND EXISTS (SELECT 1" + variants + " AND (v.barcode IS NULL OR TRIM(v.barcode) = ''))";
    }
    if (r.marketplace_status) {
        const std::string& state = *r.marketplace_status;
        const std::string min = "(SELECT MIN(v.sale_price)" + variants + ")";
        const std::string max = "(SELECT MAX(v.sale_price)" + variants + ")";
        const std::string stock = "(SELECT COALESCE(SUM(v.stock_quantity), 0)" + variants + ")";
        if (state == "not_sent")
            sql += " AND NOT EXISTS (SELECT 1 FROM product_marketplace_syncs ps WHERE ps.product_id = p.id)";
        if (state == "published")
            sql += " AND " + syncs +
                   "(lower(ps.marketplace_listing_status) = 'on_sale' OR ps.last_publish_status LIKE "
                   "'%success%' "
                   "OR ps.last_publish_status LIKE '%matched%' OR ps.last_publish_status LIKE '%imported%'))";
        if (state == "price_stock_pending")
            sql += " AND " + syncs +
                   "(ps.last_price_stock_status LIKE '%pending%' OR ps.last_price_stock_status LIKE "
                   "'%submitted%' "
                   "OR ps.last_publish_status LIKE '%pending%'))";
        if (state == "price_stock_diff")
            sql += " AND " + syncs +
                   "COALESCE(ps.is_managed, 1) = 1 AND ((ps.marketplace_sale_price IS NOT NULL AND " + min +
                   " IS NOT NULL AND " + max + " IS NOT NULL AND (ps.marketplace_sale_price < " + min +
                   " - 0.01 OR ps.marketplace_sale_price > " + max +
                   " + 0.01)) OR (ps.marketplace_stock_quantity IS NOT NULL AND "
                   "ps.marketplace_stock_quantity <> " +
                   stock + ")))";
        if (state == "managed") sql += " AND " + syncs + "COALESCE(ps.is_managed, 1) = 1)";
        if (state == "unmanaged") sql += " AND " + syncs + "ps.is_managed = 0)";
        if (state == "error")
            sql += " AND " + syncs +
                   "(ps.last_price_stock_status LIKE '%failed%' OR ps.last_publish_status LIKE '%failed%' OR "
                   "ps.last_publish_status LIKE '%error%'))";
    }
    return sql + " ORDER BY p.updated_at DESC, p.id DESC LIMIT 200";
}

// The page's rows with their two grouped reads, over the ids in `page` (a temporary
// table the plain side fills).
constexpr const char* kPlainRows = R"sql(
    SELECT p.*, s.name, x.name, vs.*, ms.* FROM plain_page pg CROSS JOIN products p ON p.id = pg.id
    JOIN suppliers s ON s.id = p.supplier_id JOIN xml_sources x ON x.id = p.xml_source_id
    LEFT JOIN (SELECT v.product_id, COUNT(*), SUM(v.stock_quantity), MIN(v.sale_price), MAX(v.sale_price),
               MIN(v.currency) FROM product_variants v WHERE v.product_id IN (SELECT id FROM plain_page)
               GROUP BY v.product_id) vs ON vs.product_id = p.id
    LEFT JOIN (SELECT ps.product_id, COUNT(DISTINCT ps.marketplace_id), group_concat(DISTINCT ps.marketplace_code),
               group_concat(DISTINCT m.name), group_concat(DISTINCT ps.last_publish_status), MAX(ps.last_published_at),
               group_concat(COALESCE(CAST(ps.marketplace_sale_price AS TEXT), '-')),
               group_concat(COALESCE(CAST(ps.marketplace_stock_quantity AS TEXT), '-')),
               group_concat(COALESCE(ps.marketplace_currency, '-')),
               group_concat(COALESCE(ps.marketplace_listing_status, '-')),
               group_concat(COALESCE(CAST(ps.is_managed AS TEXT), '1')), MAX(ps.marketplace_last_seen_at)
               FROM product_marketplace_syncs ps LEFT JOIN marketplaces m ON m.id = ps.marketplace_id
               WHERE ps.product_id IN (SELECT id FROM plain_page) GROUP BY ps.product_id) ms ON ms.product_id = p.id
    ORDER BY p.updated_at DESC, p.id DESC
)sql";

// The plain side on its own read-only connection with the pool's cache settings.
struct Plain {
    sqlite3* db = nullptr;
    explicit Plain(const fs::path& path) {
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_exec(db, velmora::db::kConnectionCachePragmas, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(db, "velmora_fold", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                                   fold_function, nullptr, nullptr, nullptr);
        sqlite3_exec(db, "PRAGMA temp_store = MEMORY; CREATE TEMP TABLE plain_page (id INTEGER PRIMARY KEY)",
                     nullptr, nullptr, nullptr);
    }
    ~Plain() { sqlite3_close(db); }

    // The page's ids, then its rows and summaries.
    std::vector<std::int64_t> list(const ProductListRequest& r) const {
        std::vector<std::int64_t> ids;
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(db, plain_page_sql(r).c_str(), -1, &stmt, nullptr);
        if (r.status) sqlite3_bind_text(stmt, 1, r.status->c_str(), -1, SQLITE_TRANSIENT);
        if (r.xml_source_id) sqlite3_bind_int64(stmt, 2, *r.xml_source_id);
        if (r.query) {
            const std::string pattern = "%" + velmora::text::fold_turkish(*r.query) + "%";
            sqlite3_bind_text(stmt, 3, pattern.c_str(), -1, SQLITE_TRANSIENT);
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) ids.push_back(sqlite3_column_int64(stmt, 0));
        sqlite3_finalize(stmt);
        sqlite3_exec(db, "DELETE FROM plain_page", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db, "INSERT INTO plain_page (id) VALUES (?)", -1, &stmt, nullptr);
        for (auto id : ids) {
            sqlite3_bind_int64(stmt, 1, id);
            sqlite3_step(stmt);
            sqlite3_reset(stmt);
        }
        sqlite3_finalize(stmt);
        sqlite3_prepare_v2(db, kPlainRows, -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) sqlite3_column_text(stmt, i);
        }
        sqlite3_finalize(stmt);
        return ids;
    }

    // The source rows as a plain read: each source's row and its product counts grouped.
    void sources() const {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(
            db,
            "SELECT s.*, sup.name, COUNT(p.id), COUNT(p.local_category_id), COUNT(p.local_brand_id) "
            "FROM xml_sources s JOIN suppliers sup ON sup.id = s.supplier_id LEFT JOIN products p "
            "ON p.xml_source_id = s.id GROUP BY s.id ORDER BY s.created_at DESC, s.id DESC",
            -1, &stmt, nullptr);
        while (sqlite3_step(stmt) == SQLITE_ROW) {
        }
        sqlite3_finalize(stmt);
    }
};

std::unique_ptr<velmora::AppState> state_on(const fs::path& app_dir, const fs::path& db_path,
                                            velmora::db::Pool& pool) {
    fs::create_directories(app_dir);
    velmora::InitializedRegistry registry = velmora::init_registry(app_dir);
    pool = velmora::db::open_profile_database(db_path);
    return std::make_unique<velmora::AppState>(
        registry.app_db_path, registry.profiles_dir, registry.registry_pool,
        velmora::ActiveProfileRuntime{pool, db_path, "private", std::nullopt});
}

// Commands dispatched on the router at once; answers when every one has answered.
struct Bridge {
    velmora::NullEventSink events;
    velmora::TaskPool workers{4};
    velmora::CommandRouter router;
    explicit Bridge(velmora::AppState& state) : router({state, events, workers, [] {}}) {}

    std::vector<std::string> call(const std::vector<std::pair<std::string, std::string>>& calls) const {
        std::vector<std::promise<std::string>> answers(calls.size());
        for (std::size_t i = 0; i < calls.size(); ++i) {
            router.dispatch(calls[i].first, velmora::CommandPayload::json(calls[i].second),
                            [&answers, i](velmora::CommandAnswer a) {
                                answers[i].set_value(velmora::answer_envelope(a));
                            });
        }
        std::vector<std::string> out;
        for (auto& a : answers) out.push_back(a.get_future().get());
        return out;
    }
};

// The commands the interface issues at start: one page and one totals call of the list.
const std::vector<std::pair<std::string, std::string>> kFirstLoad = {
    {"database_status", "{}"},
    {"list_profiles", "{}"},
    {"list_suppliers", "{}"},
    {"list_xml_sources", "{}"},
    {"list_jobs", "{}"},
    {"list_products", R"({"request":{}})"},
    {"list_products", R"({"request":{"count_totals":true}})"},
    {"list_marketplace_accounts", "{}"},
    {"list_marketplaces", "{}"},
};

}  // namespace

int main(int argc, char** argv) {
    // The heap as the program's start-up sets it.
    velmora::settle_heap_thresholds();
    const fs::path dir = argc > 1 ? fs::path(argv[1]) : fs::path(VELMORA_BENCH_DATA_DIR);
    const int products = argc > 2 ? std::stoi(argv[2]) : 100000;
    const int runs = argc > 3 ? std::stoi(argv[3]) : 7;
    const std::string only = argc > 4 ? argv[4] : "";
    fs::create_directories(dir);
    // The seed changes with its shapes: a new file name.
    const fs::path db_path = dir / ("product-list-3-" + std::to_string(products) + ".sqlite");
    const fs::path imaged_path = dir / ("product-list-3-" + std::to_string(products) + "-all-images.sqlite");
    if (!fs::exists(db_path)) {
        const auto start = std::chrono::steady_clock::now();
        generate(db_path.string() + ".tmp", products);
        fs::rename(db_path.string() + ".tmp", db_path);
        std::fprintf(stderr, "generated %s in %.1f s\n", db_path.c_str(), ms_since(start) / 1000.0);
    }
    if (only == "--generate") return 0;
    velmora::db::Pool pool;
    std::unique_ptr<velmora::AppState> state = state_on(dir / "product-list-app", db_path, pool);
    if (!fs::exists(imaged_path)) {
        pool.execute(R"sql(PRAGMA wal_checkpoint(TRUNCATE))sql");
        fs::copy_file(db_path, imaged_path.string() + ".tmp");
        velmora::db::Pool imaged = velmora::db::open_profile_database(imaged_path.string() + ".tmp");
        imaged.execute(R"sql(
            INSERT INTO product_images (product_id, image_url, sort_order, created_at)
            SELECT product_id, 'https://cdn.example.com/x.jpg', 0, 'c' FROM products_without_images
        )sql");
        imaged.execute(R"sql(PRAGMA wal_checkpoint(TRUNCATE))sql");
        imaged = velmora::db::Pool();
        fs::rename(imaged_path.string() + ".tmp", imaged_path);
    }
    velmora::db::Pool imaged_pool;
    std::unique_ptr<velmora::AppState> imaged_state =
        state_on(dir / "product-list-app-2", imaged_path, imaged_pool);
    const Plain plain(db_path);
    const Plain imaged_plain(imaged_path);

    std::ifstream loadavg("/proc/loadavg");
    std::string load;
    std::getline(loadavg, load);
    const std::int64_t variants = pool.query_int64(R"sql(SELECT COUNT(*) FROM product_variants)sql");
    std::fprintf(stderr, "%d products, %lld variants, %d runs; load average %s; %ld cores; SQLite %s\n",
                 products, static_cast<long long>(variants), runs, load.c_str(),
                 ::sysconf(_SC_NPROCESSORS_ONLN), sqlite3_libversion());

    struct Case {
        std::string name;
        ProductListRequest request;
        bool all_images = false;
    };
    const auto text = [](const char* q) { return ProductListRequest{q, {}, {}, {}, {}}; };
    std::vector<Case> cases = {
        {"no filter", {}},
        {"text \"Model 99999\" (rare)", text("Model 99999")},
        {"text \"Model 1\" (common)", text("Model 1")},
        {"text \"URN-12345\" (code)", text("URN-12345")},
        {"text \"SKU-45678\" (variant SKU)", text("SKU-45678")},
        {"text \"8691000456789\" (barcode)", text("8691000456789")},
        {"text \"Öz\" (short)", text("Öz")},
        {"text \"Tedarikçi 2\" (supplier)", text("Tedarikçi 2")},
        {"text \"zq%9x\" (no match)", text("zq%9x")},
        {"text \"GÖMLEK\"", text("GÖMLEK")},
        {"text \"ipek\"", text("ipek")},
        {"text \"IŞIK\"", text("IŞIK")},
        {"text \"KADIN\"", text("KADIN")},
        {"text \"kadın keten gömlek\"", text("kadın keten gömlek")},
        {"status passive", {{}, "passive", {}, {}, {}}},
        {"xml source 2", {{}, {}, {}, 2, {}}},
        {"xml source 2, passive", {{}, "passive", {}, 2, {}}},
    };
    for (const char* issue : {"category_missing", "brand_missing", "catalog_pending", "image_missing",
                              "price_missing", "stock_problem", "barcode_missing"})
        cases.push_back({std::string("issue ") + issue, {{}, {}, {}, {}, issue}});
    cases.push_back({"issue image_missing (every product has one)", {{}, {}, {}, {}, "image_missing"}, true});
    for (const char* state_key : {"not_sent", "published", "price_stock_pending", "price_stock_diff",
                                  "managed", "unmanaged", "error"})
        cases.push_back({std::string("marketplace ") + state_key, {{}, {}, state_key, {}, {}}});
    cases.push_back({"text \"Kadın\", source 1, error", {"Kadın", {}, "error", 1, {}}});
    cases.push_back({"text \"Kadın\", price_missing", {"Kadın", {}, {}, {}, "price_missing"}});
    cases.push_back({"text \"Model 99\", source 4, error", {"Model 99", {}, "error", 4, {}}});

    std::fprintf(stderr, "%-46s %12s %12s %7s %6s  %s\n", "case", "list_products", "plain SQL", "ratio",
                 "rows", "plan");
    const Bridge bridge(*state);
    const Bridge imaged_bridge(*imaged_state);
    // The first calls of a fresh process run cold (the first case measured about twice its
    // repeat): a few unfiltered pages on each side first.
    for (int i = 0; i < 5; ++i) {
        bridge.call({{"list_products", R"({"request":{}})"}});
        imaged_bridge.call({{"list_products", R"({"request":{}})"}});
        plain.list({});
        imaged_plain.list({});
    }
    std::string slowest_name, worst_ratio_name;
    Timing slowest, worst_ratio;
    for (const auto& c : cases) {
        if (c.name.find(only) == std::string::npos) continue;
        const Plain& bare = c.all_images ? imaged_plain : plain;
        // Through the router on its worker threads, as the window calls it.
        const Bridge& road = c.all_images ? imaged_bridge : bridge;
        const std::string call = R"({"request":)" + velmora::write_json(c.request) + "}";
        std::string answer;
        const Timing t = in_turns(
            runs,
            [&] {
                answer = road.call({{"list_products", call}}).front();
            },
            [&] { bare.list(c.request); });
        const nlohmann::json answered = nlohmann::json::parse(answer);
        std::vector<std::int64_t> listed;
        for (const auto& row : answered.at("value")) listed.push_back(row.at("id"));
        const auto expected = bare.list(c.request);
        std::string plan = "walk";
        {
            velmora::db::Connection connection = (c.all_images ? imaged_pool : pool).acquire();
            const auto filters = velmora::product_list_filters(c.request);
            const auto chosen = velmora::choose_product_list_plan(connection, filters);
            if (chosen.page == velmora::ProductListPage::Candidates)
                plan = "candidates " + std::to_string(chosen.candidates);
        }
        std::fprintf(stderr, "%-46s %10.1f ms %9.1f ms %6.2fx %6zu  %s%s\n", c.name.c_str(), t.first_ms,
                     t.second_ms, t.first_ms / t.second_ms, listed.size(), plan.c_str(),
                     listed == expected ? "" : "  (ids differ from the plain SQL)");
        if (slowest_name.empty() || t.first_ms > slowest.first_ms) {
            slowest_name = c.name;
            slowest = t;
        }
        if (worst_ratio_name.empty() ||
            t.first_ms / t.second_ms > worst_ratio.first_ms / worst_ratio.second_ms) {
            worst_ratio_name = c.name;
            worst_ratio = t;
        }
    }

    // The unfiltered page through the command router, its answer's envelope written.
    const Timing page = in_turns(
        runs,
        [&] {
            bridge.call({{"list_products", R"({"request":{}})"}});
        },
        [&] { plain.list({}); });
    std::fprintf(stderr, "%-46s %10.1f ms %9.1f ms %6.2fx\n", "no filter, through the command router",
                 page.first_ms, page.second_ms, page.first_ms / page.second_ms);
    const Timing sources = in_turns(
        runs,
        [&] {
            bridge.call({{"list_xml_sources", "{}"}});
        },
        [&] { plain.sources(); });
    std::fprintf(stderr, "%-46s %10.1f ms %9.1f ms %6.2fx  (plain: grouped count over the products)\n",
                 "list_xml_sources, through the command router", sources.first_ms, sources.second_ms,
                 sources.first_ms / sources.second_ms);

    // The first load: the start-up commands at once, here and on an empty profile.
    velmora::db::Pool empty_pool;
    const fs::path empty_path = dir / "product-list-empty.sqlite";
    std::unique_ptr<velmora::AppState> empty_state =
        state_on(dir / "product-list-app-3", empty_path, empty_pool);
    const Bridge empty_bridge(*empty_state);
    // Each of them alone first, beside the same on the empty profile (the router's own
    // round trip is what the empty profile's figure holds).
    for (const auto& command : kFirstLoad) {
        const Timing one = in_turns(
            runs, [&] { bridge.call({command}); }, [&] { empty_bridge.call({command}); });
        std::fprintf(stderr, "  %-44s %10.1f ms %9.1f ms\n", (command.first + " " + command.second).c_str(),
                     one.first_ms, one.second_ms);
    }
    const Timing first_load = in_turns(
        runs, [&] { bridge.call(kFirstLoad); }, [&] { empty_bridge.call(kFirstLoad); });
    std::fprintf(stderr, "%-46s %10.1f ms %9.1f ms %6.2fx  (anchor: the same on an empty profile)\n",
                 "first load's commands at once", first_load.first_ms, first_load.second_ms,
                 first_load.first_ms / first_load.second_ms);

    // Both run in this process, so they share its peak.
    const double peak = velmora::bench::peak_rss_mib();
    const double own = velmora::bench::private_rss_mib();
    velmora::bench::print_bench_line("product_list", "list_products (slowest case: " + slowest_name + ")",
                                     {slowest.first_ms / 1000.0, peak, own}, "plain SQL of the same case",
                                     {slowest.second_ms / 1000.0, peak, own});
    velmora::bench::print_bench_line("product_list_ratio",
                                     "list_products (highest ratio: " + worst_ratio_name + ")",
                                     {worst_ratio.first_ms / 1000.0, peak, own}, "plain SQL of the same case",
                                     {worst_ratio.second_ms / 1000.0, peak, own});
    velmora::bench::print_bench_line("product_list_bridge", "unfiltered page through the command router",
                                     {page.first_ms / 1000.0, peak, own}, "plain SQL with two grouped reads",
                                     {page.second_ms / 1000.0, peak, own});
    velmora::bench::print_bench_line("list_xml_sources", "list_xml_sources through the command router",
                                     {sources.first_ms / 1000.0, peak, own},
                                     "plain grouped read of the sources' products",
                                     {sources.second_ms / 1000.0, peak, own});
    velmora::bench::print_bench_line(
        "first_load", "first load's commands at once", {first_load.first_ms / 1000.0, peak, own},
        "the same on an empty profile", {first_load.second_ms / 1000.0, peak, own});
    return 0;
}
