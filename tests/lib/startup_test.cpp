// The start-up shared by the window and the test server.

#include "lib/startup.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/data_folder_lock.hpp"
#include "platform/error.hpp"
#include "support/temp_folder.hpp"

namespace velmora {
namespace {

// Starts the application's state on temporary folders and checks what is then on disk. start_up
// creates what is missing and returns a state that keeps the folder locked until it is destroyed,
// so two starts on one folder have to follow each other. Failures arrive as exceptions:
// DataFolderInUse for a locked folder, Error with a readable text for a path or registry that
// cannot be used.
TEST(StartUp, CreatesTheMissingDataFolderAndItsRegistry) {
    testing::TempFolder folder;
    auto data = folder / "a" / "b" / "com.velmora.desktop";
    auto state = start_up(data);
    EXPECT_EQ(state->app_db_path(), data / "app.db");
    EXPECT_EQ(state->profiles_dir(), data / "profiles");
    EXPECT_TRUE(std::filesystem::exists(data / "app.db"));
    EXPECT_TRUE(std::filesystem::exists(state->active_database_path()));
    EXPECT_EQ(state->active_catalog_scope(), "private");
}

TEST(StartUp, ASecondStartReusesTheExistingFolder) {
    testing::TempFolder folder;
    // The state is a temporary and ends with this statement, releasing its lock; were it kept, the
    // next start would throw DataFolderInUse.
    auto first_path = start_up(folder.path())->active_database_path();
    EXPECT_EQ(start_up(folder.path())->active_database_path(), first_path);
}

TEST(StartUp, AFolderHeldByARunningStateIsRefusedUntilItEnds) {
    testing::TempFolder folder;
    auto first = start_up(folder.path());
    EXPECT_THROW(start_up(folder.path()), DataFolderInUse);
    // Another process is refused the same way: the lock is the system's, on the open file.
    const pid_t child = ::fork();
    // The child reports through its exit status, 3 for refused and 0 for locked, and leaves by
    // _exit so that the test program's exit handlers do not run a second time.
    if (child == 0) {
        try {
            DataFolderLock lock(folder.path());
        } catch (const DataFolderInUse&) {
            ::_exit(3);
        }
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(WEXITSTATUS(status), 3);
    first.reset();
    EXPECT_NO_THROW(start_up(folder.path()));
}

TEST(StartUp, AFolderThatCannotBeCreatedFailsWithTheSystemText) {
    testing::TempFolder folder;
    // A regular file stands where a parent folder is needed, so creating the path below it has to
    // fail.
    std::ofstream(folder / "file") << "x";
    try {
        start_up(folder / "file" / "data");
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_STREQ(e.what(), "Not a directory");
        EXPECT_EQ(setup_failure_message(e.what()),
                  "Failed to setup app: error encountered during setup hook: Not a directory");
    }
}

TEST(StartUp, ADamagedRegistryIsNamedWithWhatToDoAndLeftAsItIs) {
    testing::TempFolder folder;
    const std::string garbage(8192, 'x');
    { std::ofstream(folder / "app.db") << garbage; }
    try {
        start_up(folder.path());
        FAIL() << "no error";
    } catch (const Error& e) {
        const std::string text = e.what();
        // rfind limited to position 0 is a starts-with test; the detail after the opening bracket
        // is left open.
        EXPECT_EQ(text.rfind("Profil kayıt veritabanı bozuk ya da bir veritabanı dosyası değil: " +
                                 (folder / "app.db").string() + " (",
                             0),
                  0u)
            << text;
        EXPECT_NE(text.find("bir yedeğiyle değiştirin"), std::string::npos) << text;
    }
    std::ifstream in(folder / "app.db");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), garbage);
    // The refusal comes before the profiles folder is made, so a failed start adds no folder.
    EXPECT_FALSE(std::filesystem::exists(folder / "profiles"));
}

}  // namespace
}  // namespace velmora
