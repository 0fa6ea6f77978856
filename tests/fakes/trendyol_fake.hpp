#pragma once
// Scripts a FakeMarketplace with the Trendyol seller API's paged answers: brands in
// pages of `size`, a seller's order packages in pages under "content" (dated in epoch
// milliseconds, optionally repeated across pages) with "totalPages" and "last", and the
// seller's approved products by page number or by next-page token, and the products it has
// not approved (waiting, or rejected with reasons); and product creates with their batch
// results, rejected items and http images included; the product updates, each service's
// bodies kept in order; and price and stock updates, refused for a barcode the seller's
// catalogue does not hold.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "fakes/fake_marketplace.hpp"
#include "fakes/trendyol_categories.hpp"
#include "platform/clock.hpp"

namespace velmora::testing {

inline int query_int(const RecordedRequest& request, const std::string& name, int fallback) {
    const std::string value = request.param(name);
    return value.empty() ? fallback : std::atoi(value.c_str());
}

//! GET /integration/product/brands?page=N&size=S over `total` brands. Each page number in
//! `repeat_pages` is answered as the page before it, as many times as it is listed there
//! (a list that moved under the reader, or a cache that answered stale).
inline void script_trendyol_brands(FakeMarketplace& fake, int total, std::multiset<int> repeat_pages = {}) {
    auto repeats = std::make_shared<std::multiset<int>>(std::move(repeat_pages));
    auto mutex = std::make_shared<std::mutex>();
    fake.on("GET", "/integration/product/brands", [total, repeats, mutex](const RecordedRequest& request) {
        int page = query_int(request, "page", 0);
        const int size = query_int(request, "size", 1000);
        {
            std::lock_guard lock(*mutex);
            if (const auto found = repeats->find(page); found != repeats->end()) {
                repeats->erase(found);
                page -= 1;
            }
        }
        nlohmann::json brands = nlohmann::json::array();
        for (int i = page * size; i < std::min(total, (page + 1) * size); ++i)
            brands.push_back({{"id", i + 1}, {"name", "Marka " + std::to_string(i + 1)}});
        return FakeAnswer(nlohmann::json{{"brands", brands}}.dump());
    });
}

//! The seller's order packages as GET /integration/order/sellers/{supplier}/orders?page=N&size=S
//! answers them: pages under "content", each package dated in epoch milliseconds
//! ("orderDate", a minute apart, newest first) with one line whose barcode is "TYB-{n}".
struct TrendyolOrderPages {
    int total = 0;
    //! Answers carry "totalPages" and "last".
    bool report_pages = false;
    //! Every page after the first starts with the last package of the page before, as the
    //! list does when a package changes while it is read page by page.
    bool repeat_across_pages = false;
    std::int64_t newest_order_ms = 1'797'398'656'766;
};

inline nlohmann::json trendyol_order_package(const TrendyolOrderPages& pages, int index) {
    return {{"shipmentPackageId", 1000 + index},
            {"orderNumber", "TY" + std::to_string(index)},
            {"orderDate", pages.newest_order_ms - std::int64_t{60'000} * index},
            {"customerFirstName", "Alıcı " + std::to_string(index)},
            {"shipmentAddress", {{"fullAddress", "Kadıköy, İstanbul"}}},
            {"lines",
             {{{"productName", "Ürün"},
               {"quantity", 1},
               {"price", 10.5},
               {"barcode", "TYB-" + std::to_string(index)}}}}};
}

inline void script_trendyol_order_pages(FakeMarketplace& fake, const std::string& supplier,
                                        TrendyolOrderPages pages) {
    fake.on("GET", "/integration/order/sellers/" + supplier + "/orders",
            [pages](const RecordedRequest& request) {
                const int page = query_int(request, "page", 0);
                const int size = std::max(1, query_int(request, "size", 50));
                // With repeats a page holds one package already shown, so it moves on by size - 1.
                const int step = pages.repeat_across_pages && size > 1 ? size - 1 : size;
                const int first = page * step;
                nlohmann::json content = nlohmann::json::array();
                for (int i = first; i < std::min(pages.total, first + size); ++i)
                    content.push_back(trendyol_order_package(pages, i));
                nlohmann::json answer{{"page", page}, {"size", size}, {"content", content}};
                if (pages.report_pages) {
                    const int count = pages.total <= size ? 1 : 1 + (pages.total - size + step - 1) / step;
                    answer["totalPages"] = count;
                    answer["last"] = page + 1 >= count;
                }
                return FakeAnswer(answer.dump());
            });
}

//! GET /integration/order/sellers/{supplier}/orders?page=N&size=S over `total` packages.
//! With `report_pages` the answer carries "totalPages" and "last".
inline void script_trendyol_orders(FakeMarketplace& fake, const std::string& supplier, int total,
                                   bool report_pages = false) {
    script_trendyol_order_pages(fake, supplier, {.total = total, .report_pages = report_pages});
}

//! The seller's approved products as GET /integration/product/sellers/{supplier}/products/approved
//! answers them: pages of `size` under "content" with "totalElements", "totalPages" and
//! "page"; `status=onSale` filters on the products' first variant's "onSale", `archived`,
//! `locked` and `blacklisted` on the product's own flag of that name; any other status is
//! not one the filter documents and is ignored (every product is answered), as Trendyol does.
struct TrendyolListing {
    std::vector<nlohmann::json> products;
    //! Page p answers the products of page (pages - 1 - p).
    bool reverse_pages = false;
    //! Answers carry "nextPageToken" ("p" and the next page) while pages follow, and a
    //! token request is answered by the page it names.
    bool tokens = false;
    //! Pages answered 503 the first time they are asked for.
    std::set<int> fail_once;
    //! Pages answered 503 every time.
    std::set<int> fail_always;
    //! Barcodes and stock codes answered with blanks around them, as some sellers' listings carry them.
    bool pad_codes = false;
    //! Every page answers the whole listing, whatever size was asked for.
    bool ignore_size = false;
    //! Pages hold at most this many products (0: as many as asked), and the answer's
    //! "size" and "totalPages" say so, as Trendyol pages at its own size.
    int max_size = 0;

    //! The seller's products Trendyol has not approved, as its unapproved-products filter
    //! lists them (content-based, variants under "variants"): waiting, or rejected with
    //! "rejected": true and "rejectReasonDetails". A test approves one later by moving it
    //! to `products` under `products_mutex`.
    std::vector<nlohmann::json> unapproved;
    //! The unapproved filter answers 503 while set.
    bool unapproved_down = false;

    //! Trendyol's review of what a create sent (with `TrendyolBatches::review` naming this
    //! listing): from its create on, a barcode here waits in the unapproved filter and, `after`
    //! the create by the injectable clock, is approved (moved to `products`, on sale, content
    //! id 5000 + n) or rejected with `reasons`; a `never_listed` one shows in neither filter.
    struct Review {
        std::chrono::seconds after{};
        std::optional<std::vector<std::string>> reasons;
        bool never_listed = false;
        std::optional<clock::TimePoint> sent_at;
        bool settled = false;
    };
    std::map<std::string, Review> reviews;

    std::mutex mutex;
    std::set<int> failed;
    //! Held while a request reads `products` or `unapproved`, so a test may approve a product meanwhile.
    std::mutex products_mutex;
};

//! A content of the unapproved filter: one variant of `barcode`, rejected with `reasons`
//! when given, else waiting for approval.
inline nlohmann::json trendyol_unapproved_content(
    const std::string& barcode, std::optional<std::vector<std::string>> reasons = std::nullopt) {
    nlohmann::json details = nlohmann::json::array();
    if (reasons)
        for (const std::string& reason : *reasons)
            details.push_back({{"rejectReason", reason}, {"rejectReasonDetail", ""}});
    return {{"contentId", nullptr},
            {"productMainId", "M-" + barcode},
            {"status", reasons ? "rejected" : "pendingApproval"},
            {"rejected", reasons.has_value()},
            {"rejectReasonDetails", details},
            {"variants", {{{"barcode", barcode}, {"approved", false}}}}};
}

//! The reviews whose time has come are decided (`products_mutex` held).
inline void trendyol_settle_reviews(TrendyolListing& listing) {
    int n = 0;
    for (auto& [barcode, review] : listing.reviews) {
        ++n;
        if (review.settled || !review.sent_at || clock::now() < *review.sent_at + review.after) continue;
        review.settled = true;
        if (review.never_listed) continue;
        std::erase_if(listing.unapproved, [&barcode](const nlohmann::json& content) {
            return content["variants"][0].value("barcode", "") == barcode;
        });
        if (review.reasons) {
            listing.unapproved.push_back(trendyol_unapproved_content(barcode, review.reasons));
        } else {
            listing.products.push_back({{"contentId", 5000 + n},
                                        {"productMainId", "M-" + barcode},
                                        {"approved", true},
                                        {"variants", {{{"barcode", barcode}, {"onSale", true}}}}});
        }
    }
}

//! A create of `barcode` starts its review (`products_mutex` not held).
inline void trendyol_start_review(TrendyolListing& listing, const std::string& barcode) {
    std::lock_guard lock(listing.products_mutex);
    const auto found = listing.reviews.find(barcode);
    if (found == listing.reviews.end() || found->second.sent_at) return;
    found->second.sent_at = clock::now();
    if (!found->second.never_listed) listing.unapproved.push_back(trendyol_unapproved_content(barcode));
}

inline bool trendyol_listing_on_sale(const nlohmann::json& product) {
    const nlohmann::json& first = product.contains("variants") ? product["variants"][0] : product;
    return first.value("onSale", true);
}

//! The product and its variants: where a listing keeps its barcodes and stock codes.
inline std::vector<nlohmann::json*> trendyol_listing_items(nlohmann::json& product) {
    std::vector<nlohmann::json*> items{&product};
    if (product.contains("variants") && product["variants"].is_array())
        for (nlohmann::json& variant : product["variants"]) items.push_back(&variant);
    return items;
}

inline std::shared_ptr<TrendyolListing> script_trendyol_listing(FakeMarketplace& fake,
                                                                const std::string& supplier,
                                                                std::shared_ptr<TrendyolListing> listing) {
    fake.on("GET", "/integration/product/sellers/" + supplier + "/products/approved",
            [listing](const RecordedRequest& request) {
                const std::string status = request.param("status");
                const std::string barcode = request.param("barcode");
                const auto holds = [&barcode](nlohmann::json product) {
                    for (const nlohmann::json* item : trendyol_listing_items(product))
                        if (item->value("barcode", "") == barcode) return true;
                    return false;
                };
                std::lock_guard products_lock(listing->products_mutex);
                trendyol_settle_reviews(*listing);
                std::vector<const nlohmann::json*> products;
                for (const nlohmann::json& product : listing->products) {
                    if (!barcode.empty() && !holds(product)) continue;
                    if (status == "onSale" && !trendyol_listing_on_sale(product)) continue;
                    if ((status == "archived" || status == "locked" || status == "blacklisted") &&
                        !product.value(status, false))
                        continue;
                    products.push_back(&product);
                }
                const int total = static_cast<int>(products.size());
                int size = std::max(1, query_int(request, "size", 100));
                if (listing->max_size > 0) size = std::min(size, listing->max_size);
                const int pages = std::max(1, (total + size - 1) / size);
                const std::string token = request.param("nextPageToken");
                const int page = token.empty() ? query_int(request, "page", 0) : std::atoi(token.c_str() + 1);
                {
                    std::lock_guard lock(listing->mutex);
                    if (listing->fail_always.contains(page) ||
                        (listing->fail_once.contains(page) && listing->failed.insert(page).second))
                        return FakeAnswer(R"({"message":"unavailable"})", 503);
                }
                const int shown = listing->reverse_pages && page < pages ? pages - 1 - page : page;
                nlohmann::json content = nlohmann::json::array();
                const int first = listing->ignore_size ? 0 : shown * size;
                const int end = listing->ignore_size ? total : std::min(total, (shown + 1) * size);
                for (int i = first; i < end; ++i) content.push_back(*products[i]);
                if (listing->pad_codes) {
                    for (nlohmann::json& product : content) {
                        for (nlohmann::json* item : trendyol_listing_items(product)) {
                            for (const char* key : {"barcode", "stockCode"}) {
                                if (item->contains(key) && (*item)[key].is_string())
                                    (*item)[key] = "  " + (*item)[key].get<std::string>() + " ";
                            }
                        }
                    }
                }
                nlohmann::json answer{{"totalElements", total},
                                      {"totalPages", pages},
                                      {"page", page},
                                      {"size", size},
                                      {"content", content}};
                if (listing->tokens && page + 1 < pages)
                    answer["nextPageToken"] = "p" + std::to_string(page + 1);
                return FakeAnswer(answer.dump());
            });
    // GET …/products/unapproved?barcode=…&status=rejected|pendingApproval: the contents
    // holding the barcode, in pages under "content".
    fake.on("GET", "/integration/product/sellers/" + supplier + "/products/unapproved",
            [listing](const RecordedRequest& request) {
                const std::string barcode = request.param("barcode");
                const std::string status = request.param("status");
                std::lock_guard products_lock(listing->products_mutex);
                trendyol_settle_reviews(*listing);
                if (listing->unapproved_down) return FakeAnswer(R"({"message":"unavailable"})", 503);
                nlohmann::json content = nlohmann::json::array();
                for (nlohmann::json product : listing->unapproved) {
                    bool holds = barcode.empty();
                    for (const nlohmann::json* item : trendyol_listing_items(product))
                        holds = holds || item->value("barcode", "") == barcode;
                    const bool rejected = product.value("rejected", false);
                    if (!status.empty() && rejected != (status == "rejected")) continue;
                    if (holds) content.push_back(product);
                }
                return FakeAnswer(nlohmann::json{
                    {"totalElements", content.size()},
                    {"totalPages", 1},
                    {"page", 0},
                    {"size", std::max(1, query_int(request, "size", 100))},
                    {"content",
                     content}}.dump());
            });
    return listing;
}

//! The product create (the V2 product service) and its batch status as Trendyol answers
//! them for one seller:
//!   POST /integration/product/sellers/{supplier}/v2/products {"items":[…]} → {"batchRequestId":"b-N"}
//!   GET  …/products/batch-requests/b-N → {"batchRequestId","status","items":[{requestItem,
//!        status,failureReasons}]}, one item per sent item in the order sent.
//! An item is SUCCESS with no reasons unless its barcode is in `rejected` (then FAILED with
//! that reason, or with none), an image of it is not https ("Görsel URL'i https olmalıdır")
//! or, with `categories`, its attributes are not what the category lists: an attribute id
//! or value id it never gave, a text for an attribute without custom values, or a required
//! attribute missing (then FAILED with the reason).
//! `create_answer`, when set, is answered to a create in place of a batch id (a gateway's
//! HTML page, a slow answer). Every create is counted.
//! Trendyol refuses an item with an image address that is not https.
inline std::optional<std::string> trendyol_image_fault(const nlohmann::json& item) {
    if (!item.is_object() || !item.contains("images") || !item["images"].is_array()) return std::nullopt;
    for (const nlohmann::json& image : item["images"])
        if (!image.is_object() || !image.value("url", "").starts_with("https://"))
            return "Görsel URL'i https olmalıdır";
    return std::nullopt;
}

struct TrendyolBatches {
    std::string status = "COMPLETED";
    std::map<std::string, std::optional<std::string>> rejected;
    std::optional<FakeAnswer> create_answer;
    std::shared_ptr<const TrendyolCategories> categories;
    //! The listing whose reviews a create starts.
    std::shared_ptr<TrendyolListing> review;

    std::mutex mutex;
    std::vector<nlohmann::json> creates;  // the bodies of the create requests, in order
    std::size_t create_count() {
        std::lock_guard lock(mutex);
        return creates.size();
    }
};

inline std::shared_ptr<TrendyolBatches> script_trendyol_batches(
    FakeMarketplace& fake, const std::string& supplier,
    std::shared_ptr<TrendyolBatches> batches = std::make_shared<TrendyolBatches>()) {
    const std::string products = "/integration/product/sellers/" + supplier + "/products";
    fake.on(
        "POST", "/integration/product/sellers/" + supplier + "/v2/products",
        [batches](const RecordedRequest& request) {
            std::lock_guard lock(batches->mutex);
            batches->creates.push_back(nlohmann::json::parse(request.body, nullptr, false));
            if (batches->create_answer) return *batches->create_answer;
            const nlohmann::json& body = batches->creates.back();
            if (batches->review && body.is_object() && body.contains("items") && body["items"].is_array())
                for (const nlohmann::json& item : body["items"])
                    if (!batches->rejected.contains(item.value("barcode", "")))
                        trendyol_start_review(*batches->review, item.value("barcode", ""));
            return FakeAnswer(
                nlohmann::json{{"batchRequestId", "b-" + std::to_string(batches->creates.size())}}.dump());
        });
    // Batch ids are b-1, b-2, …: one route per create that may have been answered with one.
    for (int n = 1; n <= 20; ++n) {
        fake.on(
            "GET", products + "/batch-requests/b-" + std::to_string(n), [batches, n](const RecordedRequest&) {
                std::lock_guard lock(batches->mutex);
                if (n > static_cast<int>(batches->creates.size()))
                    return FakeAnswer(R"({"errors":[{"message":"Batch not found"}]})", 404);
                nlohmann::json items = nlohmann::json::array();
                const nlohmann::json& body = batches->creates[n - 1];
                if (body.is_object() && body.contains("items")) {
                    for (const nlohmann::json& sent : body["items"]) {
                        const std::string barcode = sent.value("barcode", "");
                        const auto found = batches->rejected.find(barcode);
                        std::optional<std::string> attribute_fault =
                            batches->categories ? batches->categories->item_fault(sent) : std::nullopt;
                        if (!attribute_fault) attribute_fault = trendyol_image_fault(sent);
                        const bool failed = batches->status == "COMPLETED" &&
                                            (found != batches->rejected.end() || attribute_fault);
                        nlohmann::json reasons = nlohmann::json::array();
                        if (attribute_fault) {
                            reasons.push_back(*attribute_fault);
                        } else if (failed && found->second) {
                            reasons.push_back(*found->second);
                        }
                        const std::string item_status = failed                           ? "FAILED"
                                                        : batches->status == "COMPLETED" ? "SUCCESS"
                                                                                         : batches->status;
                        items.push_back({{"requestItem", {{"product", sent}}},
                                         {"status", item_status},
                                         {"failureReasons", reasons}});
                    }
                }
                return FakeAnswer(nlohmann::json{
                    {"batchRequestId", "b-" + std::to_string(n)},
                    {"status", batches->status},
                    {"items", items}}.dump());
            });
    }
    return batches;
}

//! The product updates of Trendyol's V2 service, as its documents describe them:
//!   POST …/products/unapproved-bulk-update  (a product not approved yet, full product fields)
//!   POST …/products/content-bulk-update     ({"items":[{"contentId",title,description,images,attributes}]})
//!   POST …/products/variant-bulk-update     ({"items":[{"barcode",…variant fields}]})
//! each → {"batchRequestId":"u-N"|"c-N"|"v-N"}, and GET …/batch-requests/{id} → COMPLETED
//! with one item per sent item. An approved product's update that names a field Trendyol
//! keeps fixed (barcode, productMainId, brandId, categoryId in the content; productMainId,
//! brandId, categoryId in a variant) is refused with 400. With `listing`, an item is FAILED
//! where Trendyol's documents refuse it: a content whose contentId no approved product has;
//! a content that sends attributes but not all of the approved product's ("Attribute'lardan
//! herhangi biri güncellenmek isteniyorsa ürünün altındaki tüm attribute ve değerleri…");
//! a content that changes the value of an attribute in `locked_attributes` (slicer or
//! varianter); a barcode that neither the listing (approved or not), `known` nor a create
//! of `batches` holds. An item named in `fail` (by barcode or contentId) is FAILED with
//! its reason. Anything else is SUCCESS. A service named in `refuse` answers its sends 400
//! with the reason given (a variant update refused after its content update was taken).
struct TrendyolUpdates {
    std::shared_ptr<TrendyolListing> listing;
    std::shared_ptr<TrendyolBatches> batches;
    std::set<std::string> known;
    std::set<std::string> locked_attributes;
    std::map<std::string, std::string> fail;
    std::map<std::string, std::string> refuse;

    std::mutex mutex;
    std::map<std::string, std::vector<nlohmann::json>> sent;  // by service name, in order
    std::size_t count(const std::string& service) {
        std::lock_guard lock(mutex);
        return sent[service].size();
    }
    nlohmann::json last(const std::string& service) {
        std::lock_guard lock(mutex);
        return sent[service].empty() ? nlohmann::json() : sent[service].back();
    }
};

inline std::string trendyol_id_text(const nlohmann::json& id) {
    return id.is_string() ? id.get<std::string>() : id.dump();
}

//! The attributes of a product as "id" → "value id" (or its custom text).
inline std::map<std::string, std::string> trendyol_attribute_values(const nlohmann::json& product) {
    std::map<std::string, std::string> values;
    if (!product.is_object() || !product.contains("attributes") || !product["attributes"].is_array())
        return values;
    for (const nlohmann::json& attribute : product["attributes"]) {
        if (!attribute.is_object() || !attribute.contains("attributeId")) continue;
        std::string value;
        if (attribute.contains("attributeValueId"))
            value = trendyol_id_text(attribute["attributeValueId"]);
        else if (attribute.contains("attributeValueIds") && attribute["attributeValueIds"].is_array() &&
                 !attribute["attributeValueIds"].empty())
            value = trendyol_id_text(attribute["attributeValueIds"][0]);
        else if (attribute.contains("customAttributeValue"))
            value = trendyol_id_text(attribute["customAttributeValue"]);
        values[trendyol_id_text(attribute["attributeId"])] = value;
    }
    return values;
}

//! Whether the seller's catalogue on Trendyol holds the barcode.
inline bool trendyol_holds_barcode(TrendyolUpdates& updates, const std::string& barcode) {
    if (updates.known.contains(barcode)) return true;
    if (updates.listing) {
        std::lock_guard lock(updates.listing->products_mutex);
        for (auto* products : {&updates.listing->products, &updates.listing->unapproved})
            for (nlohmann::json product : *products)
                for (const nlohmann::json* item : trendyol_listing_items(product))
                    if (item->value("barcode", "") == barcode) return true;
    }
    if (updates.batches) {
        std::lock_guard lock(updates.batches->mutex);
        for (const nlohmann::json& body : updates.batches->creates)
            if (body.is_object() && body.contains("items"))
                for (const nlohmann::json& item : body["items"])
                    if (item.value("barcode", "") == barcode) return true;
    }
    return false;
}

//! Why Trendyol refuses a content update of an approved product; none when it takes it.
inline std::optional<std::string> trendyol_content_fault(TrendyolUpdates& updates,
                                                         const nlohmann::json& item) {
    if (!updates.listing) return std::nullopt;
    std::optional<nlohmann::json> listed;
    {
        std::lock_guard lock(updates.listing->products_mutex);
        for (const nlohmann::json& product : updates.listing->products)
            if (product.contains("contentId") &&
                product["contentId"] == item.value("contentId", nlohmann::json()))
                listed = product;
    }
    if (!listed) return "contentId ile onaylı ürün bulunamadı.";
    if (!item.contains("attributes")) return std::nullopt;
    const auto ours = trendyol_attribute_values(item);
    for (const auto& [id, value] : trendyol_attribute_values(*listed)) {
        const auto sent = ours.find(id);
        // A slicer or varianter value is fixed: it need not be sent, and cannot change.
        if (sent == ours.end() && updates.locked_attributes.contains(id)) continue;
        if (sent == ours.end())
            return "Özelliklerden biri güncellenecekse ürünün tüm özellikleri ve değerleri gönderilmelidir.";
        if (updates.locked_attributes.contains(id) && sent->second != value)
            return "Onaylı üründe slicer veya varianter özellik değeri güncellenemez.";
    }
    return std::nullopt;
}

//! The verdict on one sent item of a service: its failure reason, or none.
inline std::optional<std::string> trendyol_update_fault(TrendyolUpdates& updates, const std::string& service,
                                                        const nlohmann::json& item) {
    for (const char* key : {"barcode", "contentId"}) {
        if (!item.contains(key)) continue;
        const auto chosen = updates.fail.find(trendyol_id_text(item[key]));
        if (chosen != updates.fail.end()) return chosen->second;
    }
    if (service == "content-bulk-update") return trendyol_content_fault(updates, item);
    if (!updates.listing && !updates.batches && updates.known.empty()) return std::nullopt;
    if (!trendyol_holds_barcode(updates, item.value("barcode", ""))) return "Barkod bulunamadı.";
    return std::nullopt;
}

inline std::shared_ptr<TrendyolUpdates> script_trendyol_updates(
    FakeMarketplace& fake, const std::string& supplier,
    std::shared_ptr<TrendyolUpdates> updates = std::make_shared<TrendyolUpdates>()) {
    const std::string products = "/integration/product/sellers/" + supplier + "/products";
    struct Service {
        const char* name;
        const char* prefix;
        std::vector<std::string> fixed;
    };
    const std::vector<Service> services = {
        {"unapproved-bulk-update", "u-", {}},
        {"content-bulk-update", "c-", {"barcode", "productMainId", "brandId", "categoryId"}},
        {"variant-bulk-update", "v-", {"productMainId", "brandId", "categoryId", "attributes"}}};
    for (const Service& service : services) {
        fake.on("POST", products + "/" + service.name, [updates, service](const RecordedRequest& request) {
            const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
            if (!body.is_object() || !body.contains("items") || !body["items"].is_array())
                return FakeAnswer(R"({"errors":[{"message":"items gerekli"}]})", 400);
            if (const auto refused = updates->refuse.find(service.name); refused != updates->refuse.end())
                return FakeAnswer(nlohmann::json{{"errors", {{{"message", refused->second}}}}}.dump(), 400);
            for (const nlohmann::json& item : body["items"])
                for (const std::string& field : service.fixed)
                    if (item.contains(field))
                        return FakeAnswer(
                            R"({"errors":[{"message":")" + field + R"( onaylı üründe güncellenemez"}]})",
                            400);
            std::lock_guard lock(updates->mutex);
            auto& bodies = updates->sent[service.name];
            bodies.push_back(body);
            return FakeAnswer(
                nlohmann::json{{"batchRequestId", service.prefix + std::to_string(bodies.size())}}.dump());
        });
        for (int n = 1; n <= 10; ++n) {
            const std::string id = service.prefix + std::to_string(n);
            fake.on("GET", products + "/batch-requests/" + id,
                    [updates, name = std::string(service.name), id, n](const RecordedRequest&) {
                        nlohmann::json body;
                        {
                            std::lock_guard lock(updates->mutex);
                            const auto& bodies = updates->sent[name];
                            if (n > static_cast<int>(bodies.size()))
                                return FakeAnswer(R"({"errors":[{"message":"Batch not found"}]})", 404);
                            body = bodies[n - 1];
                        }
                        nlohmann::json items = nlohmann::json::array();
                        for (const nlohmann::json& item : body["items"]) {
                            const std::optional<std::string> fault =
                                trendyol_update_fault(*updates, name, item);
                            nlohmann::json reasons = nlohmann::json::array();
                            if (fault) reasons.push_back(*fault);
                            items.push_back({{"requestItem", item},
                                             {"status", fault ? "FAILED" : "SUCCESS"},
                                             {"failureReasons", reasons}});
                        }
                        return FakeAnswer(nlohmann::json{
                            {"batchRequestId", id},
                            {"status", "COMPLETED"},
                            {"items", items}}.dump());
                    });
        }
    }
    return updates;
}

//! The seller's price and stock updates as Trendyol takes them:
//!   POST /integration/inventory/sellers/{supplier}/products/price-and-inventory {"items":[…]}
//!        → {"batchRequestId":"pi-N"}
//!   GET  …/products/batch-requests/pi-N → COMPLETED, each item SUCCESS when the seller's
//!        catalogue holds its barcode, else FAILED "Ürün bulunamadı.", as an update under a
//!        barcode no listing has is refused.
//! The catalogue holds `known` and, with `batches`, every barcode its creates sent that
//! was not rejected.
struct TrendyolInventory {
    std::set<std::string> known;
    std::shared_ptr<TrendyolBatches> batches;
    //! Answers every update as it stands when set (a refusal in a 200, say).
    std::optional<FakeAnswer> update_answer;

    std::mutex mutex;
    std::vector<nlohmann::json> updates;  // the bodies of the update requests, in order

    bool holds(const std::string& barcode) {
        if (known.contains(barcode)) return true;
        if (!batches) return false;
        std::lock_guard lock(batches->mutex);
        if (batches->rejected.contains(barcode)) return false;
        for (const nlohmann::json& body : batches->creates) {
            if (!body.is_object() || !body.contains("items")) continue;
            for (const nlohmann::json& item : body["items"])
                if (item.value("barcode", "") == barcode) return true;
        }
        return false;
    }
};

inline std::shared_ptr<TrendyolInventory> script_trendyol_inventory(
    FakeMarketplace& fake, const std::string& supplier,
    std::shared_ptr<TrendyolInventory> inventory = std::make_shared<TrendyolInventory>()) {
    fake.on(
        "POST", "/integration/inventory/sellers/" + supplier + "/products/price-and-inventory",
        [inventory](const RecordedRequest& request) {
            std::lock_guard lock(inventory->mutex);
            inventory->updates.push_back(nlohmann::json::parse(request.body, nullptr, false));
            if (inventory->update_answer) return *inventory->update_answer;
            return FakeAnswer(
                nlohmann::json{{"batchRequestId", "pi-" + std::to_string(inventory->updates.size())}}.dump());
        });
    const std::string batches = "/integration/product/sellers/" + supplier + "/products/batch-requests/pi-";
    for (int n = 1; n <= 20; ++n) {
        fake.on("GET", batches + std::to_string(n), [inventory, n](const RecordedRequest&) {
            nlohmann::json body;
            {
                std::lock_guard lock(inventory->mutex);
                if (n > static_cast<int>(inventory->updates.size()))
                    return FakeAnswer(R"({"errors":[{"message":"Batch not found"}]})", 404);
                body = inventory->updates[n - 1];
            }
            nlohmann::json items = nlohmann::json::array();
            if (body.is_object() && body.contains("items")) {
                for (const nlohmann::json& sent : body["items"]) {
                    const bool held = inventory->holds(sent.value("barcode", ""));
                    nlohmann::json reasons = nlohmann::json::array();
                    if (!held) reasons.push_back("Ürün bulunamadı.");
                    items.push_back({{"requestItem", sent},
                                     {"status", held ? "SUCCESS" : "FAILED"},
                                     {"failureReasons", reasons}});
                }
            }
            return FakeAnswer(nlohmann::json{
                {"batchRequestId", "pi-" + std::to_string(n)},
                {"status", "COMPLETED"},
                {"items", items}}.dump());
        });
    }
    return inventory;
}

//! POST /integration/sellers/{supplier}/seller-invoice-links {"invoiceLink","shipmentPackageId"}:
//! 201 with no body for an https link with a numeric package id; 409 for a package that
//! already has a link (or a link already given to another package); else 400 as the
//! service refuses it.
inline void script_trendyol_invoice_links(FakeMarketplace& fake, const std::string& supplier) {
    auto taken = std::make_shared<std::map<std::int64_t, std::string>>();
    auto mutex = std::make_shared<std::mutex>();
    fake.on("POST", "/integration/sellers/" + supplier + "/seller-invoice-links",
            [taken, mutex](const RecordedRequest& request) {
                const nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
                if (!body.is_object() || !body.contains("invoiceLink") || !body["invoiceLink"].is_string() ||
                    !body.contains("shipmentPackageId") || !body["shipmentPackageId"].is_number_integer() ||
                    !body["invoiceLink"].get<std::string>().starts_with("https://"))
                    return FakeAnswer(
                        R"({"errors":[{"message":"invoiceLink ve shipmentPackageId gerekli"}]})", 400);
                const std::int64_t package = body["shipmentPackageId"].get<std::int64_t>();
                const std::string link = body["invoiceLink"].get<std::string>();
                std::lock_guard lock(*mutex);
                for (const auto& [id, given] : *taken)
                    if (id == package || given == link)
                        return FakeAnswer(
                            R"({"errors":[{"message":"Bu paket için fatura zaten gönderilmiş"}]})", 409);
                taken->emplace(package, link);
                return FakeAnswer("", 201);
            });
}

}  // namespace velmora::testing
