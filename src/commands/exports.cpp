/*
 * Writes product exports into the active profile's export folder, lists the files found there and
 * opens the folder. Every public function derives the folder from the active database path, so
 * exports follow the profile. The two exporters normalize the request and create the folder before
 * writing, while listing never creates it.
 */
#include "commands/exports.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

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
    // An unknown profile is refused before the folder is created, so a rejected request leaves
    // nothing on disk.
    if (!layout) throw Error(fmt::format("Desteklenmeyen export profili: {}", *filter.profile));
    const db::Pool pool = state.active_pool();
    exports::create_export_folder(folder);
    return exports::export_csv(pool, folder, filter, *layout, clock::now());
}

ProductExportResult export_products_xlsx(AppState& state,
                                         const std::optional<ProductCsvExportRequest>& request) {
    const std::filesystem::path folder = exports::export_folder_for(state.active_database_path());
    exports::ExportFilter filter = exports::normalize_export_request(request);
    // Clears the profile after normalizing, so the workbook exporter receives the other filters
    // but no layout choice.
    filter.profile.reset();
    const db::Pool pool = state.active_pool();
    exports::create_export_folder(folder);
    return exports::export_xlsx(pool, folder, filter, clock::now());
}

namespace {

bool is_export_file(const std::filesystem::directory_entry& entry) {
    std::error_code error;
    // The error_code overload reports a failed check instead of throwing, and such an entry is
    // treated as not an export.
    if (!entry.is_regular_file(error) || error) return false;
    const std::string name = entry.path().filename().string();
    const std::string extension = entry.path().extension().string();
    // The extension comparison is case-sensitive: "a.csv" is listed, "a.CSV" is not.
    return !name.starts_with(".") && (extension == ".csv" || extension == ".xlsx");
}

// The file time as the system clock's, for the one RFC 3339 formatter.
clock::TimePoint system_time(std::filesystem::file_time_type time) {
    return std::chrono::time_point_cast<clock::TimePoint::duration>(std::chrono::file_clock::to_sys(time));
}

}  // namespace

std::vector<ExportFileRow> list_export_files(const AppState& state) {
    const std::filesystem::path folder = exports::export_folder_for(state.active_database_path());
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    // A folder that cannot be opened gives an empty list rather than an error.
    if (error) return {};
    // Keeps the raw file time next to the row, so sorting uses the file system's own precision
    // rather than the formatted text.
    struct Found {
        std::filesystem::file_time_type time;
        ExportFileRow row;
    };
    std::vector<Found> found;
    for (const auto& entry : it) {
        if (!is_export_file(entry)) continue;
        std::error_code stat_error;
        const auto time = entry.last_write_time(stat_error);
        const auto size = entry.file_size(stat_error);
        if (stat_error) continue;
        found.push_back(
            {time,
             ExportFileRow{entry.path().filename().string(), exports::export_path_text(entry.path()),
                           static_cast<std::uint64_t>(size), clock::format_rfc3339(system_time(time))}});
    }
    // Newest first; files with equal times are ordered by descending name, so "b.csv" comes before
    // "a.csv".
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.time != b.time ? a.time > b.time : a.row.file_name > b.row.file_name;
    });
    std::vector<ExportFileRow> rows;
    for (auto& f : found) {
        // The limit applies after sorting, so with 60 files the 10 oldest are the ones left out.
        if (rows.size() == kExportFileListLimit) break;
        rows.push_back(std::move(f.row));
    }
    return rows;
}

ExportsFolderAnswer open_exports_folder(const AppState& state, const FolderOpener& open) {
    const std::filesystem::path folder = exports::export_folder_for(state.active_database_path());
    // The folder must exist before the opener is given its address.
    exports::create_export_folder(folder);
    // The URI is built from an absolute path, since a relative one would depend on the working
    // directory.
    ExportsFolderAnswer answer{exports::export_path_text(folder),
                               folder_uri(std::filesystem::absolute(folder))};
    open(answer.folder_uri);
    return answer;
}

}  // namespace velmora
