#pragma once
// A marketplace's refusal of an account's key (a 401), kept on the account until a call
// of that account is taken again. Every road that calls a marketplace for an account runs
// its calls through `watch_account_key`:
//
//   MarketplaceCatalog catalog = watch_account_key(pool, account.account_id, kKeyRoadCatalogSync,
//                                                  [&] { return adapter.fetch_catalog(account); });

#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/database/connection.hpp"
#include "core/marketplaces/account_request_hold.hpp"
#include "core/marketplaces/key_answers.hpp"
#include "core/marketplaces/marketplace_http_client.hpp"

namespace velmora::marketplace {

//! The roads, as the account card names the one the refusal came on.
inline constexpr std::string_view kKeyRoadAccountTest = "Bağlantı testi";
inline constexpr std::string_view kKeyRoadCatalogSync = "Katalog eşitleme";
inline constexpr std::string_view kKeyRoadCategoryAttributes = "Kategori özellikleri";
inline constexpr std::string_view kKeyRoadPublishedProducts = "Yayındaki ürünleri okuma";
inline constexpr std::string_view kKeyRoadPublish = "Ürün gönderimi";
inline constexpr std::string_view kKeyRoadPriceStock = "Fiyat/stok gönderimi";
inline constexpr std::string_view kKeyRoadBatchCheck = "Batch kontrolü";
inline constexpr std::string_view kKeyRoadOrders = "Sipariş içeri alma";
inline constexpr std::string_view kKeyRoadInvoiceLink = "Fatura linki gönderimi";

//! Writes what the answers said of the account's key: a refusal with its time and road,
//! or the end of a kept refusal once a call is taken (a taken call of an account with no
//! refusal only reads). Nothing for no account or no answer. A write that fails is reported on stderr only:
//! the road's own outcome stands.
void store_key_answer(const db::Pool& pool, std::optional<std::int64_t> account_id, std::string_view road,
                      KeyAnswer answer) noexcept;

//! Runs `call` under a watch and stores what its answers said of the account: of its key,
//! also when it throws (a 401 read on another thread and rethrown here counts as a
//! refusal), and the hold a 429 or 503 asked for by its Retry-After. An account still
//! held refuses the call before it starts (AccountRequestsHeld).
template <class Call>
decltype(auto) watch_account_key(const db::Pool& pool, std::optional<std::int64_t> account_id,
                                 std::string_view road, Call&& call) {
    ensure_account_not_held(pool, account_id);
    KeyAnswerWatch watch;
    const auto keep_hold = [&] {
        if (const auto seconds = watch.hold_seconds()) hold_account_requests(pool, account_id, *seconds);
    };
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Call>>) {
            std::forward<Call>(call)();
            store_key_answer(pool, account_id, road, watch.last());
            keep_hold();
        } else {
            auto result = std::forward<Call>(call)();
            store_key_answer(pool, account_id, road, watch.last());
            keep_hold();
            return result;
        }
    } catch (const MarketplaceStatusError& refused) {
        store_key_answer(pool, account_id, road, refused.status() == 401 ? KeyAnswer::refused : watch.last());
        keep_hold();
        if ((refused.status() == 429 || refused.status() == 503) && refused.retry_after_seconds())
            hold_account_requests(pool, account_id, *refused.retry_after_seconds());
        throw;
    } catch (...) {
        store_key_answer(pool, account_id, road, watch.last());
        keep_hold();
        throw;
    }
}

}  // namespace velmora::marketplace
