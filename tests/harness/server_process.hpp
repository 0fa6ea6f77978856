#pragma once
// A velmora-test-server child process for black-box tests: started on a data folder,
// its listening line read from its standard output, stopped by its own process id.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace velmora::testing {

class ServerProcess {
public:
    //! Starts the server with `arguments` (after the program name).
    explicit ServerProcess(const std::vector<std::string>& arguments) {
        int out[2];
        int err[2];
        if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        pid_ = ::fork();
        if (pid_ < 0) throw std::runtime_error("fork");
        if (pid_ == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::dup2(err[1], STDERR_FILENO);
            std::vector<char*> argv;
            std::string program = VELMORA_TEST_SERVER_PATH;
            argv.push_back(program.data());
            std::vector<std::string> copies = arguments;
            for (auto& argument : copies) argv.push_back(argument.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        ::close(err[1]);
        out_ = out[0];
        err_ = err[0];
    }

    ~ServerProcess() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        ::close(out_);
        ::close(err_);
    }

    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    //! Reads the next "listening on" line (waiting at most 60 s) and takes its port and token.
    bool wait_listening() {
        auto line = read_line(out_, out_buffer_);
        if (!line) return false;
        std::smatch match;
        static const std::regex form(R"(^listening on http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{64})$)");
        if (!std::regex_match(*line, match, form)) {
            last_line_ = *line;
            return false;
        }
        port_ = std::stoi(match[1]);
        token_ = match[2];
        last_line_ = *line;
        return true;
    }

    //! Sends `signal_number` and answers the exit status (-1 when killed by a signal).
    int stop(int signal_number = SIGTERM) {
        ::kill(pid_, signal_number);
        return wait_exit();
    }

    //! Sends `signal_number` and waits at most `limit` for the end: its exit status (-1 for
    //! a signal), or none while it still runs (the destructor then kills it).
    std::optional<int> stop_within(int signal_number, std::chrono::milliseconds limit) {
        ::kill(pid_, signal_number);
        const auto until = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (::waitpid(pid_, &status, WNOHANG) == 0) {
            if (std::chrono::steady_clock::now() > until) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    //! Waits for the process to end and answers its exit status (-1 for a signal).
    int wait_exit() {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        exited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    //! All the standard error text written so far (after the process ended).
    std::string error_text() {
        std::string text;
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(err_, buffer, sizeof buffer)) > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

    pid_t pid() const { return pid_; }
    int port() const { return port_; }
    const std::string& token() const { return token_; }
    const std::string& last_line() const { return last_line_; }

private:
    static std::optional<std::string> read_line(int fd, std::string& buffer) {
        for (int waits = 0; waits < 600; ++waits) {
            if (auto end = buffer.find('\n'); end != std::string::npos) {
                std::string line = buffer.substr(0, end);
                buffer.erase(0, end + 1);
                return line;
            }
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 100) <= 0) continue;
            char chunk[512];
            ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n <= 0) return std::nullopt;
            buffer.append(chunk, static_cast<std::size_t>(n));
        }
        return std::nullopt;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
    bool exited_ = false;
    std::string out_buffer_;
    int port_ = 0;
    std::string token_;
    std::string last_line_;
};

}  // namespace velmora::testing
