/*
 * Prepares an export's filter and folder, and brings its file into place. A part file is created
 * in the target folder itself, so publishing is a rename within one directory and not a copy. The
 * caller writes through its descriptor, closes it, publishes the path and then releases the
 * object; without the release the destructor still unlinks the hidden name. Names are stamped to
 * the second, and publishing resolves collisions with a numeric suffix.
 */
#include "core/exports/export_files.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>

#include "core/text_bounds.hpp"
#include "platform/error.hpp"
#include "platform/file_io.hpp"
#include "platform/text.hpp"

namespace velmora::exports {

namespace {

std::optional<std::string> trimmed(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    std::string_view text = text::trim(*value);
    if (text.empty()) return std::nullopt;
    return std::string(text);
}

std::string system_text(int error) { return std::system_category().message(error); }

// Attempt 1 gives the plain name, attempt 2 adds "-2", so "x.csv" is followed by "x-2.csv".
std::filesystem::path numbered(const std::filesystem::path& folder, std::string_view base,
                               std::string_view extension, int attempt) {
    std::string name(base);
    if (attempt > 1) name += "-" + std::to_string(attempt);
    name += extension;
    return folder / name;
}

constexpr int kMaxAttempts = 1000;

}  // namespace

std::optional<std::string> ExportFilter::pattern() const {
    if (!query) return std::nullopt;
    return "%" + *query + "%";
}

// Without a request every field is absent, which selects the standard layout and no filtering. The
// length check sees the query before trimming.
ExportFilter normalize_export_request(const std::optional<ProductCsvExportRequest>& request) {
    if (!request) return {};
    // Bounded as the product list bounds it: the database refuses a longer pattern.
    if (request->query) text_bounds::require_search_text(*request->query);
    return ExportFilter{trimmed(request->profile), trimmed(request->query), trimmed(request->status)};
}

// "/data/app.db" gives "/data/exports". A bare "app.db" has no parent and is refused, as is "/",
// whose parent is itself.
std::filesystem::path export_folder_for(const std::filesystem::path& database_path) {
    const std::filesystem::path parent = database_path.parent_path();
    if (database_path.empty() || parent.empty() || database_path == database_path.root_path()) {
        throw Error("Uygulama veri klasörü bulunamadı.");
    }
    return parent / "exports";
}

void create_export_folder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    // The last test keeps an error that is_directory itself reported from being overwritten with
    // "not a directory".
    if (!error && !std::filesystem::is_directory(folder, error) && !error) {
        error = std::make_error_code(std::errc::not_a_directory);
    }
    if (error) throw Error(fmt::format("Export klasörü oluşturulamadı: {}", error.message()));
}

// 2025-01-02 03:04:05 UTC gives "20250102030405". Exports within the same second get the same
// stamp.
std::string export_stamp(clock::TimePoint time) {
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::seconds>(time));
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[32];
    const std::size_t size = std::strftime(buffer, sizeof buffer, "%Y%m%d%H%M%S", &utc);
    return std::string(buffer, size);
}

PartFile::PartFile(const std::filesystem::path& folder, std::string_view name,
                   std::string_view create_error) {
    constexpr std::string_view kSuffix = ".part";
    std::string pattern = (folder / fmt::format(".{}.XXXXXX{}", name, kSuffix)).string();
    // The suffix length tells mkstemps where the six X characters end; it replaces them in
    // `pattern`, which is why path_ is taken from there afterwards.
    fd_ = ::mkstemps(pattern.data(), static_cast<int>(kSuffix.size()));
    if (fd_ < 0) {
        // Saved at once, since later calls may change errno.
        const int error = errno;
        if (file_io::disk_full(error, folder))
            throw Error(file_io::write_failure_text("Export dosyası", true, system_text(error)));
        throw Error(fmt::format(fmt::runtime(create_error), system_text(error)));
    }
    ::fchmod(fd_, 0644);  // as readable as an export, not private like a temporary
    path_ = pattern;
}

PartFile::~PartFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
}

// The descriptor is forgotten before closing, so neither a second call nor the destructor closes a
// number that may already belong to another file.
int PartFile::close() {
    const int fd = fd_;
    fd_ = -1;
    return fd >= 0 && ::close(fd) != 0 ? errno : 0;
}

// Checking for an existing name and taking it are one atomic step, so two exports running at once
// cannot overwrite each other. Only EEXIST moves on to the next number; another error ends the
// loop at once, and after 1000 taken names the EEXIST text is thrown.
std::filesystem::path publish_export_file(const std::filesystem::path& from,
                                          const std::filesystem::path& folder, std::string_view base,
                                          std::string_view extension, std::string_view move_error) {
    int last_error = EEXIST;
    for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
        std::filesystem::path path = numbered(folder, base, extension, attempt);
        if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return path;
        last_error = errno;
        if (last_error == EINVAL || last_error == ENOSYS) {
            // A file system without no-replace renames: a hard link refuses an existing
            // name just as well.
            if (::link(from.c_str(), path.c_str()) == 0) {
                ::unlink(from.c_str());
                return path;
            }
            last_error = errno;
        }
        if (last_error != EEXIST) break;
    }
    throw Error(fmt::format(fmt::runtime(move_error), system_text(last_error)));
}

std::string export_path_text(const std::filesystem::path& path) {
    const std::string& native = path.native();
    if (!text::is_valid_utf8(native)) throw Error("Export dosya yolu UTF-8 formatına çevrilemedi.");
    return native;
}

}  // namespace velmora::exports
