#include "core/marketplaces/account_request_hold.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>

namespace velmora::marketplace {

namespace {

std::optional<clock::TimePoint> still_to_come(const std::optional<std::string>& stamp) {
    clock::TimePoint until;
    if (!stamp || !clock::parse_rfc3339(*stamp, until) || until <= clock::now()) return std::nullopt;
    return until;
}

std::optional<std::string> stored_hold(db::Connection& connection, std::string_view sql, std::int64_t id) {
    db::Statement stmt = connection.prepare(sql);
    stmt.bind_all(id);
    if (!stmt.step()) return std::nullopt;
    return stmt.column_optional_text(0);
}

}  // namespace

AccountRequestsHeld::AccountRequestsHeld(clock::TimePoint until)
    : Error(
          "Pazaryeri bu hesaba istek gönderilmesini bir süre bekletmemizi istedi (Retry-After); istekler "
          "bekleme bitince yeniden gönderilecek."),
      until_(until) {}

std::optional<clock::TimePoint> account_held_until(const db::Pool& pool,
                                                   std::optional<std::int64_t> account_id) {
    if (!account_id) return std::nullopt;
    db::Connection connection = pool.acquire();
    return still_to_come(
        stored_hold(connection, R"sql(SELECT requests_held_until FROM marketplace_accounts WHERE id = ?)sql",
                    *account_id));
}

std::optional<clock::TimePoint> marketplace_held_until(const db::Pool& pool, std::int64_t marketplace_id) {
    db::Connection connection = pool.acquire();
    return still_to_come(stored_hold(connection, R"sql(
        SELECT requests_held_until FROM marketplace_accounts WHERE marketplace_id = ? AND is_active = 1
        ORDER BY updated_at DESC, id DESC LIMIT 1
    )sql",
                                     marketplace_id));
}

void ensure_account_not_held(const db::Pool& pool, std::optional<std::int64_t> account_id) {
    if (const auto until = account_held_until(pool, account_id)) throw AccountRequestsHeld(*until);
}

void hold_account_requests(const db::Pool& pool, std::optional<std::int64_t> account_id,
                           std::int64_t seconds) noexcept {
    if (!account_id) return;
    try {
        const clock::TimePoint until =
            clock::now() + std::chrono::seconds(std::clamp<std::int64_t>(seconds, 1, kMaxRequestHoldSeconds));
        if (const auto kept = account_held_until(pool, account_id); kept && *kept >= until) return;
        pool.execute(R"sql(UPDATE marketplace_accounts SET requests_held_until = ? WHERE id = ?)sql",
                     clock::format_rfc3339(until), *account_id);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "velmora: pazaryeri hesabı #%lld bekleme süresi yazılamadı: %s\n",
                     static_cast<long long>(*account_id), e.what());
    }
}

}  // namespace velmora::marketplace
