#pragma once
// Bodies of the catalogue export commands.

#include <optional>
#include <vector>

#include "core/app_state.hpp"
#include "platform/folder_opener.hpp"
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

//! The most files `list_export_files` answers.
inline constexpr std::size_t kExportFileListLimit = 50;

//! `list_export_files`: the CSV and XLSX files of the active profile's `exports` folder,
//! newest first (at most `kExportFileListLimit`); none while the folder does not exist.
//! Unfinished files (hidden names) and anything that is not a regular file are left out.
std::vector<ExportFileRow> list_export_files(const AppState& state);

//! `open_exports_folder`: hands the active profile's own `exports` folder (created when
//! missing) to `open`; nothing the page sends chooses the folder.
ExportsFolderAnswer open_exports_folder(const AppState& state, const FolderOpener& open);

}  // namespace velmora
