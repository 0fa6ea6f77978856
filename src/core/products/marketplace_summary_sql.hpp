#pragma once
// The marketplace summary of a product over its sync records, as SQL: one aggregate per
// summary field over the records taken in one order (ascending marketplace id), so the
// k-th entries of every per-record list describe the same record.

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::products {

//! `product_id` and the summary fields, grouped by product, for the products whose ids
//! the SQL `product_ids_sql` gives (a list of values or a sub-select).
std::string grouped_marketplace_summary_sql(std::string_view product_ids_sql);

//! The same for the products whose ids are bound to `id_count` positional parameters.
std::string grouped_marketplace_summary_sql(std::size_t id_count);

}  // namespace velmora::products
