#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "cli/serve/HeadlessPlatformServices.h"

namespace fs = std::filesystem;

namespace {

// An xdg-open stand-in, first on PATH, that writes its argument and its signal state to a file.
class FakeXdgOpen {
  public:
    FakeXdgOpen() {
        std::ofstream(folder_ / "xdg-open")
            << "#!/bin/sh\n"
            << "{ echo \"$1\"; grep -E '^Sig(Blk|Ign):' /proc/$$/status; } > \"" << record_.string()
            << ".part\"\n"
            << "mv \"" << record_.string() << ".part\" \"" << record_.string() << "\"\n";
        fs::permissions(folder_ / "xdg-open", fs::perms::owner_all);
        const char* path = std::getenv("PATH");
        savedPath_ = path ? path : "";
        ::setenv("PATH", (folder_.string() + ":" + savedPath_).c_str(), 1);
    }
    ~FakeXdgOpen() {
        ::setenv("PATH", savedPath_.c_str(), 1);
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    FakeXdgOpen(const FakeXdgOpen&) = delete;
    FakeXdgOpen& operator=(const FakeXdgOpen&) = delete;

    fs::path folder() const { return folder_; }
    bool ran() const { return fs::exists(record_); }
    // What the last start recorded, waiting a few seconds for it; empty when it never ran.
    std::string record() const {
        for (int i = 0; i < 100 && !fs::exists(record_); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        std::ifstream in(record_);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

  private:
    fs::path folder_ = fs::temp_directory_path() / ("scrollwise-xdg-" + std::to_string(::getpid()));
    fs::path record_ = folder_ / "record";
    std::string savedPath_;
    bool made_ = fs::create_directories(folder_);
};

}  // namespace

TEST(HeadlessPlatformServices, OpensOnlyFoldersWithTheOrdinarySignalDefaults) {
    FakeXdgOpen xdgOpen;
    sw::serve::HeadlessPlatformServices platform;
    const fs::path script = xdgOpen.folder() / "xdg-open";
    EXPECT_FALSE(platform.openFolder(script.string()));
    EXPECT_FALSE(platform.openFolder(script.string() + "/"));
    EXPECT_FALSE(xdgOpen.ran()) << "a file was handed to the opener";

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
    const std::string record = xdgOpen.record();
    EXPECT_EQ(record.substr(0, record.find('\n')), xdgOpen.folder().string());
    const auto mask = [&](const std::string& name) {
        const size_t at = record.find(name + ":\t");
        return at == std::string::npos ? ~0ull
                                       : std::stoull(record.substr(at + name.size() + 2, 16), nullptr, 16);
    };
    const unsigned long long ours =
        (1ull << (SIGINT - 1)) | (1ull << (SIGTERM - 1)) | (1ull << (SIGPIPE - 1));
    EXPECT_EQ(mask("SigBlk") & ours, 0u) << record;
    EXPECT_EQ(mask("SigIgn") & ours, 0u) << record;
}
