#pragma once
// Bodies of the catalogue export commands.

#include <optional>

#include "core/app_state.hpp"
#include "records/requests/product_pool_requests.hpp"
#include "records/rows/export_rows.hpp"

namespace velmora {

//! `export_products_csv`: the active profile's products in the requested layout
//! (standard, woocommerce or opencart) as a new CSV file in its `exports` folder.
ProductExportResult export_products_csv(AppState& state,
                                        const std::optional<ProductCsvExportRequest>& request);

//! `export_products_xlsx`: the standard columns as a new XLSX workbook; `profile` is
//! not read.
ProductExportResult export_products_xlsx(AppState& state,
                                         const std::optional<ProductCsvExportRequest>& request);

}  // namespace velmora
