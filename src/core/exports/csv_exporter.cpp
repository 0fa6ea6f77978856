/*
 * Picks a CSV layout by profile name and turns one filtered query into a finished file. Header and
 * rows pass through a CsvWriter into a hidden part file, which is flushed, closed and only then
 * published under its final name. An exception before that leaves the cleanup to the destructors:
 * the part file closes its descriptor and removes the hidden file.
 */
#include "core/exports/csv_exporter.hpp"

#include <fmt/format.h>

#include <system_error>

#include "core/exports/export_files.hpp"
#include "core/exports/export_query.hpp"
#include "platform/error.hpp"
#include "platform/file_io.hpp"

namespace velmora::exports {

// The match is exact and case-sensitive, so "WooCommerce" answers null; check for null before
// handing the layout to export_csv.
const CsvLayout* find_csv_layout(const std::optional<std::string>& profile) {
    if (!profile || *profile == "standard") return &standard_csv_layout();
    if (*profile == "woocommerce") return &woocommerce_csv_layout();
    if (*profile == "opencart") return &opencart_csv_layout();
    return nullptr;
}

ProductExportResult export_csv(const db::Pool& pool, const std::filesystem::path& folder,
                               const ExportFilter& filter, const CsvLayout& layout, clock::TimePoint now) {
    const std::string base = std::string(layout.prefix) + export_stamp(now);
    PartFile part(folder, base + ".csv", layout.create_error);
    std::uint64_t rows = 0;
    {
        // Declared after `part`, so it is destroyed first and its last flush still finds the
        // descriptor open.
        CsvWriter writer(part.fd());
        writer.write_record(layout.header);
        db::Transaction snapshot = pool.begin();
        {
            db::Statement statement = snapshot.prepare(layout.sql);
            bind_export_filter(statement, filter, layout.searched_columns);
            rows = layout.write_rows(statement, writer);
        }
        // Flushed by hand because the destructor drops the error, and a cut-off file would then be
        // published.
        if (auto error = writer.flush()) {
            if (error->disk_full) throw Error(file_io::write_failure_text("CSV dosyası", true, error->text));
            throw Error(fmt::format(fmt::runtime(layout.flush_error), error->text));
        }
    }
    if (const int error = part.close()) {
        const std::string text = std::system_category().message(error);
        if (file_io::disk_full(error, folder))
            throw Error(file_io::write_failure_text("CSV dosyası", true, text));
        throw Error(fmt::format(fmt::runtime(layout.flush_error), text));
    }
    // Only a whole file takes its name in the folder.
    const std::filesystem::path final_path =
        publish_export_file(part.path(), folder, base, ".csv", layout.create_error);
    // The hidden name is gone after publishing; clearing it stops the destructor from unlinking
    // it.
    part.release();
    return ProductExportResult{export_path_text(final_path), rows, 0, {}};
}

}  // namespace velmora::exports
