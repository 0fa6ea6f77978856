#pragma once
// The marketplace summary of a product over its sync records, as SQL: one aggregate per
// summary field over the records taken in one order (ascending marketplace id), so the
// k-th entries of every per-record list describe the same record.

#include <string>

namespace velmora::products {

//! One correlated sub-select per summary field, each named as its field, for the
//! product whose id is the SQL expression `product_id_sql` (the product list).
std::string marketplace_summary_columns(const std::string& product_id_sql);

//! `product_id` and the summary fields, grouped by product, for the products whose ids
//! are bound to `id_count` positional parameters.
std::string grouped_marketplace_summary_sql(std::size_t id_count);

}  // namespace velmora::products
