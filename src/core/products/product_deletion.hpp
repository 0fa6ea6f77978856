#pragma once
// Deleting products for real, with every row that belongs to them.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/database/connection.hpp"

namespace velmora {

//! Deletes the products of `product_ids` with their variants, images, change records and
//! their price/stock history, snapshots, publication and readiness records, variant links
//! and jobs; order lines keep their data and lose their links. Ids of missing products are
//! passed over. All or nothing, in one transaction; answers the number of product rows
//! deleted.
std::uint64_t delete_product_records(const db::Pool& pool, const std::vector<std::int64_t>& product_ids);

//! Inside the caller's write transaction: deletes the products of `product_ids` and their
//! rows as above, in one set statement per table. Answers the product rows deleted.
std::uint64_t delete_product_batch(db::Connection& connection, std::span<const std::int64_t> product_ids);

//! Runs `sql` with `product_id` as its one parameter when the database has a table
//! named `table` (compared byte for byte).
void execute_if_table_exists(db::Connection& connection, std::string_view table, std::string_view sql,
                             std::int64_t product_id);

}  // namespace velmora
