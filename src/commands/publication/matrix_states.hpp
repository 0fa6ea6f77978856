#pragma once
// The state of every cell of the publication matrix, read lean for its counts and its
// filters: per product only its stock and price span (and its content, where a send was
// accepted), per sync record only the fields a cell's state is decided on. The page's rows
// are read whole apart.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/database/connection.hpp"
#include "core/marketplaces/publication_cell_state.hpp"

namespace velmora::publication_matrix {

//! Per product with a sync record under a column's marketplace: the state of each column's cell.
using ProductCellStates = std::unordered_map<std::int64_t, std::vector<marketplace::PublicationCellState>>;

//! A JSON array of ids, bound as one parameter and opened with json_each.
std::string id_array(const std::vector<std::int64_t>& ids);

//! `columns_of` maps a marketplace id to its columns' indices among `column_count`;
//! `marketplaces` is those marketplace ids as a JSON array.
ProductCellStates read_cell_states(
    const db::Pool& catalog, const db::Pool& profile, std::size_t column_count,
    const std::unordered_map<std::int64_t, std::vector<std::size_t>>& columns_of,
    const std::string& marketplaces);

}  // namespace velmora::publication_matrix
