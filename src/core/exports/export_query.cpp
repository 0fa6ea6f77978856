/*
 * Binds the filter by position, so a layout's SQL must keep its placeholders in this order.
 */
#include "core/exports/export_query.hpp"

namespace velmora::exports {

void bind_export_filter(db::Statement& statement, const ExportFilter& filter, int searched_columns) {
    const std::optional<std::string> pattern = filter.pattern();
    int index = 0;
    statement.bind(++index, filter.status);
    statement.bind(++index, filter.status);
    // The extra round is the pattern's NULL test: 7 columns take 8 patterns, 10 parameters with
    // the status pair.
    for (int i = 0; i <= searched_columns; ++i) statement.bind(++index, pattern);
}

}  // namespace velmora::exports
