/*
 * Restarts the program in place: the arguments are read back from /proc, open descriptors are
 * marked to close, and execv swaps the process image. The process id stays the same, and
 * destructors and atexit handlers do not run. If execv fails, the signal mask is put back and an
 * Error is thrown.
 */
#include "lib/restart.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <linux/close_range.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/error.hpp"

namespace velmora {

namespace {

// The system's text alone: the interface puts its own lead-in before it.
[[noreturn]] void fail(int error_number) { throw Error(std::system_category().message(error_number)); }

//! Marks every descriptor above stderr close-on-exec.
void close_inherited_descriptors_on_exec() {
    if (::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
    // Older kernels: walk the open descriptors instead.
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) return;
    int own = ::dirfd(dir);
    while (dirent* entry = ::readdir(dir)) {
        char* end = nullptr;
        long fd = std::strtol(entry->d_name, &end, 10);
        // Skips "." and "..", the standard streams, and the descriptor of this listing, which
        // closedir closes below.
        if (end == entry->d_name || *end != '\0' || fd <= 2 || fd == own) continue;
        int flags = ::fcntl(static_cast<int>(fd), F_GETFD);
        if (flags >= 0) ::fcntl(static_cast<int>(fd), F_SETFD, flags | FD_CLOEXEC);
    }
    ::closedir(dir);
}

}  // namespace

std::vector<std::string> current_arguments() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    if (!in) fail(errno != 0 ? errno : ENOENT);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> arguments;
    std::size_t start = 0;
    while (start < all.size()) {
        // Arguments are NUL-terminated, so "a\0b\0" yields "a" and "b", and "a\0\0" yields "a" and
        // an empty argument.
        std::size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        arguments.emplace_back(all, start, end - start);
        start = end + 1;
    }
    return arguments;
}

void reexec(const std::string& executable, const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    // With no arguments, the executable path stands in as the program name.
    if (argv.empty()) argv.push_back(const_cast<char*>(executable.c_str()));
    argv.push_back(nullptr);

    // execv discards unflushed stdio buffers, so they are written out first.
    std::fflush(nullptr);
    close_inherited_descriptors_on_exec();
    // The new program starts with no blocked signals, whatever this thread blocks.
    sigset_t none;
    sigset_t previous;
    sigemptyset(&none);
    pthread_sigmask(SIG_SETMASK, &none, &previous);
    ::execv(executable.c_str(), argv.data());
    // Saved at once, because later calls may overwrite errno.
    int error_number = errno;
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    fail(error_number);
}

RestartFunction make_restart(std::string executable) {
    // The arguments are read when the restart runs, not when the function is made.
    return [executable = std::move(executable)] { reexec(executable, current_arguments()); };
}

}  // namespace velmora
