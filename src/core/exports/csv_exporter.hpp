#pragma once
// The CSV export: a layout (standard, WooCommerce, OpenCart) gives its file-name prefix,
// error texts, header, query and row writer; the exporter creates the file, writes the
// header and every row of the query, and answers the path and the data-row count.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/database/connection.hpp"
#include "core/exports/csv_writer.hpp"
#include "core/exports/export_files.hpp"
#include "platform/clock.hpp"
#include "records/rows/export_rows.hpp"

namespace velmora::exports {

struct CsvLayout {
    std::string_view prefix;
    //! Texts with "{}" for the system's error text.
    std::string_view create_error;
    std::string_view flush_error;
    std::span<const std::string_view> header;
    //! The query; its parameters are those of bind_export_filter.
    std::string_view sql;
    int searched_columns = 0;
    //! Steps the bound query to its end, writing records; answers the records written.
    std::uint64_t (*write_rows)(db::Statement& rows, CsvWriter& out);
};

const CsvLayout& standard_csv_layout();
const CsvLayout& woocommerce_csv_layout();
const CsvLayout& opencart_csv_layout();

//! The layout named exactly `profile` (absent: standard), or none for another name.
const CsvLayout* find_csv_layout(const std::optional<std::string>& profile);

//! Writes one CSV file of `layout` into the existing `folder`, named by the prefix and
//! the UTC stamp of `now` (a suffix when that name exists). A failure after the file
//! was created leaves it with what was written.
ProductExportResult export_csv(const db::Pool& pool, const std::filesystem::path& folder,
                               const ExportFilter& filter, const CsvLayout& layout, clock::TimePoint now);

}  // namespace velmora::exports
