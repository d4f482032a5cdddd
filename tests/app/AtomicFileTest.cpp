#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "AppTestEnvironment.h"
#include "app/AtomicFile.h"

namespace fs = std::filesystem;
using sw::app::AtomicFile;
using sw::app::testing::readFile;
using sw::app::testing::TemporaryHome;
using sw::app::testing::writeFile;

namespace {

mode_t modeOf(const fs::path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

TEST(AtomicFile, AReplacedFileKeepsItsPermissions) {
    const TemporaryHome home;
    const fs::path secret = home.home() / "secret.json";
    writeFile(secret, "old");
    chmod(secret.c_str(), 0600);
    ASSERT_FALSE(sw::app::writeFileAtomically(secret, "new"));
    EXPECT_EQ(readFile(secret), "new");
    EXPECT_EQ(modeOf(secret), 0600u);
}

TEST(AtomicFile, LeavesNoTemporaryFilesBehind) {
    const TemporaryHome home;
    const fs::path folder = home.home();
    // Left by an interrupted earlier run: an old one goes on the next write, a fresh one may
    // belong to a write still running elsewhere.
    writeFile(folder / ".scrollwise-0123456789ab.tmp", "abandoned");
    fs::last_write_time(folder / ".scrollwise-0123456789ab.tmp",
                        fs::file_time_type::clock::now() - std::chrono::hours(2));
    writeFile(folder / ".scrollwise-ba9876543210.tmp", "in progress");
    writeFile(folder / ".other.tmp", "not ours");

    AtomicFile unfinished(folder / "download.bin");
    ASSERT_FALSE(unfinished.open());
    ASSERT_FALSE(unfinished.write("part of it"));
    EXPECT_EQ(namesIn(folder).size(), 3u) << "the abandoned file was swept, ours added";

    // The program exits while the write is still running.
    AtomicFile::discardUnfinished();
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{".other.tmp", ".scrollwise-ba9876543210.tmp"}));
}
