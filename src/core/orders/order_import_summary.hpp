#pragma once
// What the order import makes of what the accounts answered: which copy of an order listed
// twice it keeps, why a read ended early, and the answer's message naming the skipped,
// kept, unfinished, failed and demo accounts and orders.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/marketplaces/marketplace_adapter.hpp"
#include "records/results/order_results.hpp"

namespace velmora::orders {

//! An invoiced order kept as it was invoiced while the marketplace reports it differently.
struct KeptOrder {
    std::string marketplace_name;
    std::string marketplace_order_id;
};

//! Which copies of an account's list are stored: one per order id, the one the marketplace
//! changed last when both copies say when, else the one listed later.
std::vector<bool> kept_copies(const marketplace::OrderList& orders);

//! Why an account's read ended before the marketplace's last page: its `limit`, or a page
//! that failed after the ones read, or a stop the answers made; none for a read to the end.
std::optional<std::string> unfinished_read_reason(const marketplace::OrderPagesRead& read,
                                                  std::int64_t limit);

//! "Trendyol - Mağaza: reason; …" of every account noted.
std::string account_notes(const std::vector<OrderImportAccountNote>& notes);

//! Sets the result's skipped count and message for `accounts` accounts read; throws when
//! every account failed.
void finish_import_result(OrderImportResult& result, std::size_t accounts, const std::vector<KeptOrder>& kept,
                          std::uint64_t repeated);

}  // namespace velmora::orders
