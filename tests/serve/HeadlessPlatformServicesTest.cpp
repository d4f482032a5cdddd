#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "cli/serve/HeadlessPlatformServices.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// An xdg-open stand-in, first on PATH, that writes its argument and its signal state into a
// named pipe. Reading the pipe waits for the opener to run, however long a busy machine takes
// to start it. The script reads its own status with shell builtins only: a shell blocks every
// signal while it starts a command, so a command such as grep could see that mask instead of
// the one the shell was started with.
class FakeXdgOpen {
  public:
    // A failing stand-in records nothing and ends as xdg-open does when no program can open the
    // item (status 3).
    explicit FakeXdgOpen(bool fails = false) {
        ::mkfifo(record_.c_str(), 0600);
        if (fails)
            std::ofstream(folder_ / "xdg-open") << "#!/bin/sh\nexit 3\n";
        else
            std::ofstream(folder_ / "xdg-open")
                << "#!/bin/sh\n"
                << "{\n"
                << "  echo \"$1\"\n"
                << "  while IFS= read -r line; do\n"
                << "    case \"$line\" in SigBlk:*|SigIgn:*) echo \"$line\" ;; esac\n"
                << "  done < /proc/$$/status\n"
                << "} > \"" << record_.string() << "\"\n";
        fs::permissions(folder_ / "xdg-open", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        ::setenv("PATH", (folder_.string() + ":" + savedPath_).c_str(), 1);
    }
    ~FakeXdgOpen() { ::setenv("PATH", savedPath_.c_str(), 1); }
    FakeXdgOpen(const FakeXdgOpen&) = delete;
    FakeXdgOpen& operator=(const FakeXdgOpen&) = delete;

    fs::path folder() const { return folder_; }
    fs::path script() const { return folder_ / "xdg-open"; }

    // What the next start of the opener recorded: its argument, then its signal state.
    std::string nextRecord() const {
        return sw::testing::readFile(record_);  // opening waits for the opener to open the pipe
    }

  private:
    const sw::testing::TemporaryFolder scratch_{"xdg"};
    const fs::path folder_ = scratch_.path();
    fs::path record_ = folder_ / "record";
    std::string savedPath_;
};

std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

// A signal set of /proc/PID/status ("SigBlk", "SigIgn"), none when the record lacks it.
std::optional<unsigned long long> signalSet(const std::string& record, const std::string& name) {
    const size_t at = record.find(name + ":\t");
    if (at == std::string::npos)
        return std::nullopt;
    return std::stoull(record.substr(at + name.size() + 2, 16), nullptr, 16);
}

}  // namespace

// The stand-in waits for the test to read its record, so its verdict is not waited for.
constexpr std::chrono::milliseconds NO_VERDICT_WAIT{0};

TEST(HeadlessPlatformServices, HandsFoldersAndMissingPathsToTheOpenerButNeverAFile) {
    FakeXdgOpen xdgOpen;
    sw::serve::HeadlessPlatformServices platform(NO_VERDICT_WAIT);
    for (const std::string& file :
         {xdgOpen.script().string(), xdgOpen.script().string() + "/", (xdgOpen.script() / "x").string()}) {
        EXPECT_FALSE(platform.openFolder(file)) << file;
        EXPECT_FALSE(platform.revealItem(file + "/y")) << file;
    }

    const fs::path gone = xdgOpen.folder() / "gone";
    ASSERT_TRUE(platform.openFolder((gone / "deeper").string()));
    EXPECT_EQ(firstLine(xdgOpen.nextRecord()), (gone / "deeper").string());
    ASSERT_TRUE(platform.revealItem((gone / "a.html").string()));
    EXPECT_EQ(firstLine(xdgOpen.nextRecord()), gone.string());
}

TEST(HeadlessPlatformServices, OpensOnlyAWebPageAsAFileAddressAtItsAnchor) {
    FakeXdgOpen xdgOpen;
    sw::serve::HeadlessPlatformServices platform(NO_VERDICT_WAIT);
    const fs::path page = xdgOpen.folder() / "Guild - général #1.html";
    std::ofstream(page) << "<html></html>";
    for (const fs::path& refused : {xdgOpen.script(), xdgOpen.folder() / "missing.html", xdgOpen.folder()}) {
        EXPECT_FALSE(platform.openPage(refused.string(), "")) << refused;
    }

    ASSERT_TRUE(platform.openPage(page.string(), "chatlog__message-container-42"));
    EXPECT_EQ(firstLine(xdgOpen.nextRecord()),
              "file://" + xdgOpen.folder().string() +
                  "/Guild%20-%20g%C3%A9n%C3%A9ral%20%231.html#chatlog__message-container-42");
}

TEST(HeadlessPlatformServices, StartsTheOpenerWithTheOrdinarySignalDefaults) {
    FakeXdgOpen xdgOpen;
    sw::serve::HeadlessPlatformServices platform(NO_VERDICT_WAIT);

    // As in serve mode: stop signals blocked, SIGPIPE ignored.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    sigset_t saved;
    pthread_sigmask(SIG_BLOCK, &stop, &saved);
    const auto savedPipe = std::signal(SIGPIPE, SIG_IGN);
    const bool started = platform.openFolder(xdgOpen.folder().string());
    pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    std::signal(SIGPIPE, savedPipe);

    ASSERT_TRUE(started);
    const std::string record = xdgOpen.nextRecord();
    EXPECT_EQ(firstLine(record), xdgOpen.folder().string());
    const auto blocked = signalSet(record, "SigBlk");
    const auto ignored = signalSet(record, "SigIgn");
    ASSERT_TRUE(blocked && ignored) << record;
    const unsigned long long ours =
        (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1)) | (1ull << (SIGPIPE - 1));
    EXPECT_EQ(*blocked & ours, 0u) << record;
    EXPECT_EQ(*ignored & ours, 0u) << record;
}

TEST(HeadlessPlatformServices, SaysSoWhenTheOpenerFails) {
    FakeXdgOpen xdgOpen(true);
    // The failing opener ends at once; the wait only has to outlast a busy machine.
    sw::serve::HeadlessPlatformServices platform(std::chrono::minutes(2));
    EXPECT_FALSE(platform.openFolder(xdgOpen.folder().string()));
    EXPECT_FALSE(platform.revealItem((xdgOpen.folder() / "a.html").string()));
}
