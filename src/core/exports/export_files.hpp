#pragma once
// What every export shares: the normalised request, the `exports` folder beside the
// profile database, time-stamped file names that never replace an existing file, and
// the path text of the answer.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.hpp"
#include "records/requests/product_pool_requests.hpp"

namespace velmora::exports {

//! The request with every field trimmed of white space; a blank field is absent.
struct ExportFilter {
    std::optional<std::string> profile;
    std::optional<std::string> query;
    std::optional<std::string> status;

    //! "%" + query + "%", or none without a query.
    std::optional<std::string> pattern() const;
};

ExportFilter normalize_export_request(const std::optional<ProductCsvExportRequest>& request);

//! The `exports` folder beside the database file; throws "Uygulama veri klasörü
//! bulunamadı." for a path without a parent folder.
std::filesystem::path export_folder_for(const std::filesystem::path& database_path);

//! Creates the folder and its missing parents; throws "Export klasörü oluşturulamadı: {}".
void create_export_folder(const std::filesystem::path& folder);

//! The UTC time as "%Y%m%d%H%M%S".
std::string export_stamp(clock::TimePoint time);

//! An export written under a hidden temporary name in the export folder (".<name>.XXXXXX.part",
//! which the list of exports leaves out), moved into place only when whole; removed when
//! dropped before that, so a failed write leaves nothing behind.
class PartFile {
public:
    //! Creates the file for `<name>`; throws `create_error` with the system's text
    //! (a full disk said as such).
    PartFile(const std::filesystem::path& folder, std::string_view name, std::string_view create_error);
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }
    //! Closes the file; answers the system's error number of a failed close, 0 when none.
    int close();
    //! The file was moved into place: it stays.
    void release() { path_.clear(); }

private:
    int fd_ = -1;
    std::filesystem::path path_;
};

//! Moves the finished file `from` to `folder/<base><extension>` (or the first free name
//! with a suffix, as above) without replacing any file; throws `move_error` with the
//! system's text. Answers the final path.
std::filesystem::path publish_export_file(const std::filesystem::path& from,
                                          const std::filesystem::path& folder, std::string_view base,
                                          std::string_view extension, std::string_view move_error);

//! The path as UTF-8 text; throws "Export dosya yolu UTF-8 formatına çevrilemedi." when
//! it is not valid UTF-8.
std::string export_path_text(const std::filesystem::path& path);

}  // namespace velmora::exports
