/*
 * The constructor creates a uniquely named folder and the destructor deletes it, so its lifetime
 * is the object's scope.
 */
#pragma once
// A fresh folder under the system's temporary folder, removed with its content at the end.

#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <system_error>

namespace velmora::testing {

class TempFolder {
public:
    TempFolder() {
        // Shared by all instances, the counter keeps names apart within one process even if the
        // random number repeats.
        static std::atomic<unsigned> counter{0};
        std::random_device random;
        path_ = std::filesystem::temp_directory_path() /
                ("velmora-test-" + std::to_string(random()) + "-" + std::to_string(counter++));
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ignored;
        // The error_code overload reports a failed removal without throwing out of the destructor.
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would delete the folder while the other object still uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace velmora::testing
