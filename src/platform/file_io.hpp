#pragma once
// Files read and written whole: a read that never takes more than a small bound, a file
// written under a temporary name beside its place and renamed only when whole (flushed to
// disk first where it must survive a crash), and a damaged file set aside.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::file_io {

//! What a bounded read found.
struct BoundedRead {
    enum class Outcome {
        missing,    //!< no file there
        read,       //!< `content` is the whole file
        too_large,  //!< the file holds more than the bound; nothing of it was kept
    };
    Outcome outcome = Outcome::missing;
    std::string content;
};

//! Reads `file` if it holds at most `limit` bytes, never more than `limit` + 1 of them
//! (a sparse or growing file is not read whole). Throws velmora::Error "<file>: <system's
//! text>" when it stands but cannot be read.
BoundedRead read_bounded_file(const std::filesystem::path& file, std::size_t limit);

//! Renames a damaged `file` to the first free "<name>.okunamadi[.N]" beside it; answers
//! the new path. Throws velmora::Error with the system's text when it cannot be moved.
std::filesystem::path set_file_aside(const std::filesystem::path& file);

//! A file written under a temporary name in the folder of its final path and renamed into
//! place by `commit`; removed when dropped before that, so a failed write leaves nothing.
class PartialFile {
public:
    explicit PartialFile(std::filesystem::path final_path);
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;
    ~PartialFile();

    //! Where to write.
    const std::filesystem::path& path() const { return temporary_; }
    //! Renames the written file into place. Throws velmora::Error with the system's text.
    void commit();

private:
    std::filesystem::path final_;
    std::filesystem::path temporary_;
    bool committed_ = false;
};

//! Whether a name is one PartialFile writes under (lists of a folder leave them out).
bool is_partial_name(std::string_view file_name);

//! Writes `content` to `file` whole: under a temporary name, flushed to disk, renamed
//! into place, and the folder flushed too. Throws velmora::Error "<file>: <system's text>"
//! (the file left as it was).
void write_file_durably(const std::filesystem::path& file, std::string_view content);

//! Whether a write failed for want of room: the system said so (`error_code` ENOSPC or
//! EDQUOT), or the file system of `place` has no free block left.
bool disk_full(int error_code, const std::filesystem::path& place = {});

//! The seller's sentence for what could not be written: "Diskte yer kalmadı; <what>
//! kaydedilemedi. Ayrıntı: <detail>" when the disk is full, else "<what> kaydedilemedi.
//! Ayrıntı: <detail>", `detail` being the engine's own words.
std::string write_failure_text(std::string_view what, bool full, std::string_view detail);

}  // namespace velmora::file_io
