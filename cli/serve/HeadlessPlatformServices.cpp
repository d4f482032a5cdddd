#include "cli/serve/HeadlessPlatformServices.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "app/OpenableFolder.h"
#include "app/OpenablePage.h"

extern char** environ;

namespace sw::serve {
namespace {

// The exit status of a started opener, handed from the thread that reaps it.
struct OpenerExit {
    std::mutex mutex;
    std::condition_variable ended;
    std::optional<int> status;
};

// Starts xdg-open with one argument, never through a shell; the child's id, or none when it could
// not be started.
std::optional<pid_t> startXdgOpen(const std::string& target) {
    std::string program = "xdg-open";
    std::string argument = target;
    std::array<char*, 3> argv{program.data(), argument.data(), nullptr};
    // The server blocks its stop signals and ignores SIGPIPE; the programs it starts get the
    // ordinary defaults back.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    for (const int signal : {SIGINT, SIGTERM, SIGPIPE, SIGHUP, SIGQUIT})
        sigaddset(&defaults, signal);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int error = posix_spawnp(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return std::nullopt;
    return child;
}

bool hasOpenableScheme(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos)
        return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "tel";
}

// Absolute, so that a path can never be taken for one of xdg-open's options; empty when it names
// a file (or runs through one), since xdg-open would run or open it.
std::string absoluteFolder(const std::string& path) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec);
    if (ec || !app::isOpenableAsFolder(absolute))
        return {};
    return absolute.string();
}

}  // namespace

// The child is reaped in the background, because xdg-open may wait for the program it started.
bool HeadlessPlatformServices::xdgOpen(const std::string& target) const {
    const std::optional<pid_t> child = startXdgOpen(target);
    if (!child)
        return false;
    auto exit = std::make_shared<OpenerExit>();
    std::thread([pid = *child, exit] {
        int status = 0;
        waitpid(pid, &status, 0);
        {
            std::lock_guard lock(exit->mutex);
            exit->status = status;
        }
        exit->ended.notify_all();
    }).detach();
    std::unique_lock lock(exit->mutex);
    if (!exit->ended.wait_for(lock, openerVerdictWait_, [&exit] { return exit->status.has_value(); }))
        return true;
    return WIFEXITED(*exit->status) && WEXITSTATUS(*exit->status) == 0;
}

std::optional<std::string> HeadlessPlatformServices::pickFolder(const std::string&, const std::string&) {
    return std::nullopt;
}

bool HeadlessPlatformServices::openUrl(const std::string& url) {
    return hasOpenableScheme(url) && xdgOpen(url);
}

bool HeadlessPlatformServices::openFolder(const std::string& path) {
    const std::string folder = absoluteFolder(path);
    return !folder.empty() && xdgOpen(folder);
}

bool HeadlessPlatformServices::openPage(const std::string& path, const std::string& anchor) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec);
    return !ec && app::isOpenableAsPage(absolute) && xdgOpen(app::pageAddress(absolute, anchor));
}

bool HeadlessPlatformServices::revealItem(const std::string& path) {
    std::error_code ec;
    const auto absolute = std::filesystem::absolute(path, ec);
    return !ec && openFolder(absolute.parent_path().string());
}

}  // namespace sw::serve
