#include "core/exports/csv_exporter.hpp"

#include <fmt/format.h>
#include <unistd.h>

#include "core/exports/export_query.hpp"
#include "platform/error.hpp"

namespace velmora::exports {

namespace {

class FileCloser {
public:
    explicit FileCloser(int fd) : fd_(fd) {}
    ~FileCloser() { ::close(fd_); }
    FileCloser(const FileCloser&) = delete;
    FileCloser& operator=(const FileCloser&) = delete;

private:
    int fd_;
};

}  // namespace

const CsvLayout* find_csv_layout(const std::optional<std::string>& profile) {
    if (!profile || *profile == "standard") return &standard_csv_layout();
    if (*profile == "woocommerce") return &woocommerce_csv_layout();
    if (*profile == "opencart") return &opencart_csv_layout();
    return nullptr;
}

ProductExportResult export_csv(const db::Pool& pool, const std::filesystem::path& folder,
                               const ExportFilter& filter, const CsvLayout& layout, clock::TimePoint now) {
    const std::string base = std::string(layout.prefix) + export_stamp(now);
    CreatedFile file = create_export_file(folder, base, ".csv", layout.create_error);
    FileCloser closer(file.fd);
    std::uint64_t rows = 0;
    {
        // Declared before the transaction, so the writer's buffer reaches the file
        // also when the query fails.
        CsvWriter writer(file.fd);
        writer.write_record(layout.header);
        db::Transaction snapshot = pool.begin();
        {
            db::Statement statement = snapshot.prepare(layout.sql);
            bind_export_filter(statement, filter, layout.searched_columns);
            rows = layout.write_rows(statement, writer);
        }
        if (auto error = writer.flush()) throw Error(fmt::format(fmt::runtime(layout.flush_error), *error));
    }
    return ProductExportResult{export_path_text(file.path), rows, 0, {}};
}

}  // namespace velmora::exports
