#include "commands/exports.hpp"

#include <fmt/format.h>

#include "core/exports/csv_exporter.hpp"
#include "core/exports/export_files.hpp"
#include "core/exports/xlsx_exporter.hpp"
#include "platform/clock.hpp"
#include "platform/error.hpp"

namespace velmora {

ProductExportResult export_products_csv(AppState& state,
                                        const std::optional<ProductCsvExportRequest>& request) {
    const std::filesystem::path folder = exports::export_folder_for(state.active_database_path());
    const exports::ExportFilter filter = exports::normalize_export_request(request);
    const exports::CsvLayout* layout = exports::find_csv_layout(filter.profile);
    if (!layout) throw Error(fmt::format("Desteklenmeyen export profili: {}", *filter.profile));
    const db::Pool pool = state.active_pool();
    exports::create_export_folder(folder);
    return exports::export_csv(pool, folder, filter, *layout, clock::now());
}

ProductExportResult export_products_xlsx(AppState& state,
                                         const std::optional<ProductCsvExportRequest>& request) {
    const std::filesystem::path folder = exports::export_folder_for(state.active_database_path());
    exports::ExportFilter filter = exports::normalize_export_request(request);
    filter.profile.reset();
    const db::Pool pool = state.active_pool();
    exports::create_export_folder(folder);
    return exports::export_xlsx(pool, folder, filter, clock::now());
}

}  // namespace velmora
