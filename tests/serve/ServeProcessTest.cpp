#include <gtest/gtest.h>
#include <httplib.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <vector>

#include "app/AppTestEnvironment.h"

extern char** environ;

namespace {

// `scrollwise-cli serve` as a child process, its output read through pipes.
class ServeProcess {
  public:
    explicit ServeProcess(const std::vector<std::string>& extraArguments = {}) {
        int out[2];
        int err[2];
        if (pipe(out) != 0 || pipe(err) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addclose(&actions, err[0]);
        std::vector<std::string> arguments = {SCROLLWISE_CLI, "serve"};
        arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        const int spawned = posix_spawn(&pid_, SCROLLWISE_CLI, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        close(err[1]);
        out_ = out[0];
        err_ = err[0];
        if (spawned != 0)
            throw std::runtime_error("cannot start " SCROLLWISE_CLI);
    }
    ~ServeProcess() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(out_);
        close(err_);
    }
    ServeProcess(const ServeProcess&) = delete;
    ServeProcess& operator=(const ServeProcess&) = delete;

    // The standard output up to the line holding the text (or its end).
    std::string outputUntil(const std::string& text) { return readUntil(out_, text); }
    std::string errorOutput() { return readUntil(err_, "\x01"); }

    // Stops the process with the signal and answers its exit status.
    int stop(int signal) {
        if (signal != 0)
            kill(pid_, signal);
        int status = 0;
        waitpid(pid_, &status, 0);
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

  private:
    static std::string readUntil(int fd, const std::string& text) {
        std::string read;
        char buffer[1024];
        while (read.find(text) == std::string::npos) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got <= 0)
                break;
            read.append(buffer, static_cast<size_t>(got));
        }
        return read;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
};

}  // namespace

TEST(ServeProcess, RefusesAnOversizedRequestKeepsServingAndWillNotShareItsPort) {
    // The server may close while the client still writes; that must not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    const sw::app::testing::TemporaryHome home;
    ServeProcess serve;
    const std::string banner = serve.outputUntil("Press Ctrl-C");
    const std::string prefix = "http://127.0.0.1:";
    const std::size_t start = banner.find(prefix);
    ASSERT_NE(start, std::string::npos) << banner;
    const std::size_t marker = banner.find("/#sw-secret=", start);
    ASSERT_NE(marker, std::string::npos) << banner;
    const int port = std::stoi(banner.substr(start + prefix.size(), marker - start - prefix.size()));
    const std::size_t secretStart = marker + std::string("/#sw-secret=").size();
    const std::string secret =
        banner.substr(secretStart, banner.find_first_of(" \r\n", secretStart) - secretStart);
    ASSERT_FALSE(secret.empty()) << banner;
    const httplib::Headers headers = {{"Host", "127.0.0.1:" + std::to_string(port)},
                                      {"X-Scrollwise-Secret", secret}};

    // A megabyte of header lines: refused once the head passes its limit.
    httplib::Headers oversized = headers;
    for (int i = 0; i < 16'000; ++i)
        oversized.emplace("X-Filler-" + std::to_string(i), std::string(64, 'a'));
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10, 0);
    const auto refused = client.Post("/bridge/call/get_app_info", oversized, "{}", "application/json");
    // The server may close before the client has sent everything and read the answer.
    if (refused) {
        EXPECT_EQ(refused->status, 431);
    }

    const auto answered = client.Post("/bridge/call/get_app_info", headers, "{}", "application/json");
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->status, 200);
    EXPECT_EQ(answered->body.rfind(R"({"ok":true,)", 0), 0u) << answered->body;

    ServeProcess second({"--port", std::to_string(port)});
    EXPECT_EQ(second.stop(0), 1);
    EXPECT_NE(second.errorOutput().find("cannot listen on 127.0.0.1:" + std::to_string(port)),
              std::string::npos);

    EXPECT_EQ(serve.stop(SIGTERM), 0);
}
