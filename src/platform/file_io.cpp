/*
 * Wraps POSIX descriptors and std::filesystem so that a system failure on a file comes out as one
 * Error naming it. A durable write runs in a fixed order: PartialFile picks the temporary name,
 * the bytes are written, flushed and closed, commit renames them, and last the folder is flushed.
 * A throw before the rename leaves committed_ false, and the PartialFile destructor then removes
 * the temporary file.
 */
#include "platform/file_io.hpp"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <system_error>

#include "platform/error.hpp"

namespace velmora::file_io {

namespace {

constexpr std::string_view kPartialMark = ".yaziliyor-";

// The code is passed by value, so errno is read at the call, before formatting the text can change
// it.
[[noreturn]] void fail(const std::filesystem::path& file, int code) {
    throw Error(fmt::format("{}: {}", file.string(), std::generic_category().message(code)));
}

// Closes a descriptor when it goes out of scope.
struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// Failures are ignored here: the rename has already happened, and a throw would report a write
// that is in place as failed. An empty folder, from a bare file name, means the current one.
void fsync_folder(const std::filesystem::path& folder) {
    Descriptor dir{::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    if (dir.fd >= 0) ::fsync(dir.fd);
}

}  // namespace

BoundedRead read_bounded_file(const std::filesystem::path& file, std::size_t limit) {
    // Without O_NONBLOCK, opening a FIFO would wait for a writer; with it the open returns and the
    // S_ISREG test below refuses the FIFO with EINVAL.
    Descriptor in{::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (in.fd < 0) {
        if (errno == ENOENT) return {};
        fail(file, errno);
    }
    struct stat status {};
    if (::fstat(in.fd, &status) != 0) fail(file, errno);
    if (!S_ISREG(status.st_mode)) fail(file, EINVAL);
    if (static_cast<std::uintmax_t>(status.st_size) > limit) return {BoundedRead::Outcome::too_large, {}};
    // The size may grow after fstat: read one byte past the bound at the most.
    std::string content(limit + 1, '\0');
    std::size_t got = 0;
    while (got < content.size()) {
        const ssize_t n = ::read(in.fd, content.data() + got, content.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) fail(file, errno);
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    // With a limit of 10 the buffer holds 11 bytes: a file grown to 20 fills it and is too_large,
    // while one of exactly 10 stops at end of file with got 10.
    if (got > limit) return {BoundedRead::Outcome::too_large, {}};
    content.resize(got);
    return {BoundedRead::Outcome::read, std::move(content)};
}

std::filesystem::path set_file_aside(const std::filesystem::path& file) {
    std::error_code error;
    for (int n = 0; n < 1000; ++n) {
        std::filesystem::path aside = file.string() + ".okunamadi";
        if (n > 0) aside += "." + std::to_string(n);
        // rename would silently replace an existing target, so taken names are skipped.
        // symlink_status does not follow links, so a dangling link counts as taken too.
        if (std::filesystem::exists(std::filesystem::symlink_status(aside, error))) continue;
        std::filesystem::rename(file, aside, error);
        if (error) throw Error(fmt::format("{}: {}", file.string(), error.message()));
        return aside;
    }
    throw Error(fmt::format("{}: kenara alınamadı", file.string()));
}

// Only the name is chosen here. The temporary file shares the folder of the final one because a
// rename cannot cross file systems.
PartialFile::PartialFile(std::filesystem::path final_path) : final_(std::move(final_path)) {
    std::random_device random;
    temporary_ = final_.parent_path() / fmt::format(".{}{}{:08x}", final_.filename().string(), kPartialMark,
                                                    static_cast<std::uint32_t>(random()));
}

PartialFile::~PartialFile() {
    if (committed_) return;
    std::error_code ignored;
    std::filesystem::remove(temporary_, ignored);
}

void PartialFile::commit() {
    std::error_code error;
    std::filesystem::rename(temporary_, final_, error);
    if (error) throw Error(fmt::format("{}: {}", final_.string(), error.message()));
    committed_ = true;
}

bool is_partial_name(std::string_view file_name) {
    return file_name.starts_with('.') && file_name.find(kPartialMark) != std::string_view::npos;
}

void write_file_durably(const std::filesystem::path& file, std::string_view content) {
    PartialFile partial(file);
    {
        Descriptor out{::open(partial.path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)};
        if (out.fd < 0) fail(file, errno);
        std::size_t written = 0;
        while (written < content.size()) {
            const ssize_t n = ::write(out.fd, content.data() + written, content.size() - written);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) fail(file, errno);
            written += static_cast<std::size_t>(n);
        }
        // The flush must come before the rename, or a crash could leave the final name on
        // incomplete content.
        if (::fsync(out.fd) != 0) fail(file, errno);
        const int fd = out.fd;
        // Cleared first so that the destructor does not close the same descriptor again when fail
        // throws.
        out.fd = -1;
        if (::close(fd) != 0) fail(file, errno);
    }
    partial.commit();
    fsync_folder(file.parent_path());
}

bool disk_full(int error_code, const std::filesystem::path& place) {
    if (error_code == ENOSPC || error_code == EDQUOT) return true;
    if (place.empty()) return false;
    struct statvfs status {};
    return ::statvfs(place.c_str(), &status) == 0 && status.f_bavail == 0;
}

std::string write_failure_text(std::string_view what, bool full, std::string_view detail) {
    if (full) return fmt::format("Diskte yer kalmadı; {} kaydedilemedi. Ayrıntı: {}", what, detail);
    return fmt::format("{} kaydedilemedi. Ayrıntı: {}", what, detail);
}

}  // namespace velmora::file_io
