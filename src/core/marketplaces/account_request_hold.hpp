#pragma once
// A marketplace's request to leave one account alone for a while (a 429 or 503 with
// Retry-After): until the time has passed no request of that account goes out, on any
// road (creates, price/stock, batch checks, orders, catalogue), while other accounts go
// on. The wait is bounded by `kMaxRequestHoldSeconds`.
//
//   if (auto until = account_held_until(pool, account.account_id)) … // skip this account
//   ensure_account_not_held(pool, account.account_id);               // or refuse the road

#include <cstdint>
#include <optional>
#include <string>

#include "core/database/connection.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"

namespace velmora::marketplace {

//! The longest hold kept, whatever the marketplace asked for (the runner's longest retry).
inline constexpr std::int64_t kMaxRequestHoldSeconds = 1800;

//! A road refused because its account is held; `until` is when requests may go again. The
//! text names no time: where the end matters it travels as a field (a job's `next_run_at`,
//! an import's `held_until`) and the interface says it in local time.
class AccountRequestsHeld : public Error {
public:
    explicit AccountRequestsHeld(clock::TimePoint until);
    clock::TimePoint until() const { return until_; }

private:
    clock::TimePoint until_;
};

//! The end of the account's hold when it is still to come; none for no account, no hold
//! or one that has passed.
std::optional<clock::TimePoint> account_held_until(const db::Pool& pool,
                                                   std::optional<std::int64_t> account_id);

//! The same for the account a job of the marketplace would use: its newest active account.
std::optional<clock::TimePoint> marketplace_held_until(const db::Pool& pool, std::int64_t marketplace_id);

//! Throws AccountRequestsHeld while the account is held.
void ensure_account_not_held(const db::Pool& pool, std::optional<std::int64_t> account_id);

//! Holds the account's requests for `seconds` from now (1 to kMaxRequestHoldSeconds); a
//! longer hold already kept stands. A write that fails is reported on stderr only.
void hold_account_requests(const db::Pool& pool, std::optional<std::int64_t> account_id,
                           std::int64_t seconds) noexcept;

}  // namespace velmora::marketplace
