#pragma once
// The one step that queues a `sync_price_stock` job for one product and marketplace,
// shared by the manual queueing, the queueing after an import and the missing-product
// policy.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/database/connection.hpp"

namespace velmora::xml_import {

inline constexpr std::string_view kScopePriceStock = "price_stock";
inline constexpr std::string_view kScopeStockOnly = "stock_only";

//! The job payload as compact JSON with its keys in byte order: `force_stock_zero`,
//! `marketplace_id`, `product_id` and, when given, `scope`. Its bytes are what the
//! duplicate test compares.
std::string sync_price_stock_payload(std::int64_t product_id, std::int64_t marketplace_id,
                                     std::optional<std::string_view> scope, bool force_stock_zero);

//! A product and a marketplace, in this order.
using ProductMarketplace = std::pair<std::int64_t, std::int64_t>;

//! Inside the caller's write transaction: for each pair in order, the job
//! `queue_sync_price_stock_job` would insert (same gates, same row), the gates read for all
//! pairs at once. Answers the new jobs' ids by pair; a pair refused by a gate is absent.
std::map<ProductMarketplace, std::int64_t> queue_sync_price_stock_jobs(
    db::Connection& connection, const std::vector<ProductMarketplace>& pairs,
    std::optional<std::string_view> scope, bool force_stock_zero, const std::string& now);

//! Inserts a pending `sync_price_stock` job (priority 70, due at `now`) unless the listing
//! was taken out of management or a pending or running job of the product does the same
//! work (marketplace, scope and stock mode, whoever queued it). The tests and the insert
//! run in one write transaction, so two callers never queue the same job twice. Answers
//! the new job's id, or none.
std::optional<std::int64_t> queue_sync_price_stock_job(const db::Pool& pool, std::int64_t product_id,
                                                       std::int64_t marketplace_id,
                                                       std::optional<std::string_view> scope,
                                                       bool force_stock_zero, const std::string& now);

}  // namespace velmora::xml_import
