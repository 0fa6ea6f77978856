#pragma once
// One process per application-data folder: a lock on the file `.lock` inside it, held for
// as long as the object lives (the process's life, in the window and the test server).
// Two processes on one folder would run two job runners on the same databases.

#include <filesystem>
#include <string_view>

#include "platform/error.hpp"

namespace velmora {

//! Refusal of a start on a data folder another process holds.
inline constexpr std::string_view kDataFolderInUseMessage =
    "Velmora Desktop bu veri klasörüyle zaten açık. Açık olan pencereyi kullanın; yeniden başlatmak için "
    "önce onu kapatın.";

//! The start was refused: another process holds the folder.
class DataFolderInUse : public Error {
public:
    DataFolderInUse() : Error(std::string(kDataFolderInUseMessage)) {}
};

class DataFolderLock {
public:
    //! Takes the lock on `folder` (which must exist). Throws DataFolderInUse when another
    //! holder has it, velmora::Error with the system's text when the lock file cannot be
    //! opened.
    explicit DataFolderLock(const std::filesystem::path& folder);
    ~DataFolderLock();
    DataFolderLock(DataFolderLock&& other) noexcept;
    DataFolderLock& operator=(DataFolderLock&&) = delete;
    DataFolderLock(const DataFolderLock&) = delete;
    DataFolderLock& operator=(const DataFolderLock&) = delete;

private:
    int fd_ = -1;
};

}  // namespace velmora
