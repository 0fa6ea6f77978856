#include "core/marketplaces/account_key_state.hpp"

#include <cstdio>
#include <exception>

#include "platform/clock.hpp"

namespace velmora::marketplace {

void store_key_answer(const db::Pool& pool, std::optional<std::int64_t> account_id, std::string_view road,
                      KeyAnswer answer) noexcept {
    if (!account_id || answer == KeyAnswer::none) return;
    try {
        if (answer == KeyAnswer::refused) {
            pool.execute(R"sql(
                UPDATE marketplace_accounts SET key_refused_at = ?, key_refused_road = ? WHERE id = ?
            )sql",
                         clock::now_rfc3339(), road, *account_id);
        } else if (pool.query_int64(R"sql(
                       SELECT COUNT(*) FROM marketplace_accounts WHERE id = ? AND key_refused_at IS NOT NULL
                   )sql",
                                    *account_id) > 0) {
            // Taken calls are the common case: they read, and write only to end a refusal.
            pool.execute(R"sql(
                UPDATE marketplace_accounts SET key_refused_at = NULL, key_refused_road = NULL WHERE id = ?
            )sql",
                         *account_id);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora: pazaryeri hesabı #%lld anahtar durumu yazılamadı: %s\n",
                     static_cast<long long>(*account_id), e.what());
    }
}

}  // namespace velmora::marketplace
