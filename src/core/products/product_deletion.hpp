#pragma once
// Deleting products for real, with every row that belongs to them, in one transaction.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/database/connection.hpp"

namespace velmora {

//! Deletes the products of `product_ids`, in that order, with their variants, images,
//! change records and their price/stock history, snapshots, publication and readiness
//! records, variant links and jobs; order lines keep their data and lose their links.
//! Ids of missing products are passed over. All or nothing; answers the number of
//! product rows deleted.
std::uint64_t delete_product_records(const db::Pool& pool, const std::vector<std::int64_t>& product_ids);

//! Runs `sql` with `product_id` as its one parameter when the database has a table
//! named `table` (compared byte for byte).
void execute_if_table_exists(db::Connection& connection, std::string_view table, std::string_view sql,
                             std::int64_t product_id);

}  // namespace velmora
