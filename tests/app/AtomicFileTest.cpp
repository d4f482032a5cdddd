/*
 * Checks the app's atomic writes. A replaced file must keep its permission bits. The app's own
 * temporary files must be swept when old and removed at exit. Other temporary files, including an
 * export's staged parts, must stay in place even when old.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "AppTestEnvironment.h"
#include "app/AtomicFile.h"
#include "engine/export/state/ExportState.h"
#include "engine/files/StagedFile.h"

namespace fs = std::filesystem;
using sw::app::AtomicFile;
using sw::app::testing::namesIn;
using sw::app::testing::readFile;
using sw::app::testing::TemporaryHome;
using sw::app::testing::writeFile;

namespace {

// Returns only the permission bits, so file-type bits do not enter comparisons. A failed stat
// leaves `info` zeroed and yields 0.
mode_t modeOf(const fs::path& path) {
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

}  // namespace

TEST(AtomicFile, AReplacedFileKeepsItsPermissions) {
    const TemporaryHome home;
    const fs::path secret = home.home() / "secret.json";
    writeFile(secret, "old");
    chmod(secret.c_str(), 0600);
    // An empty result means the write succeeded.
    ASSERT_FALSE(sw::app::writeFileAtomically(secret, "new"));
    EXPECT_EQ(readFile(secret), "new");
    EXPECT_EQ(modeOf(secret), 0600u);
}

TEST(AtomicFile, LeavesNoTemporaryFilesBehind) {
    const TemporaryHome home;
    const fs::path folder = home.home();
    // Left by an interrupted earlier run: an old one goes on the next write, a fresh one may
    // belong to a write still running elsewhere.
    writeFile(folder / ".scrollwise-app-0123456789ab.tmp", "abandoned");
    // Two hours old, so it counts as abandoned. The other app temporary keeps a fresh timestamp
    // and must survive.
    fs::last_write_time(folder / ".scrollwise-app-0123456789ab.tmp",
                        fs::file_time_type::clock::now() - std::chrono::hours(2));
    writeFile(folder / ".scrollwise-app-ba9876543210.tmp", "in progress");
    writeFile(folder / ".other.tmp", "not ours");

    AtomicFile unfinished(folder / "download.bin");
    ASSERT_FALSE(unfinished.open());
    ASSERT_FALSE(unfinished.write("part of it"));
    // Expects three names: .other.tmp, the fresh app temporary and this writer's own temporary.
    // The aged one is gone and download.bin does not exist yet.
    EXPECT_EQ(namesIn(folder).size(), 3u) << "the abandoned file was swept, ours added";

    // The program exits while the write is still running.
    AtomicFile::discardUnfinished();
    // Only the unfinished writer's own temporary is removed; the fresh one from elsewhere stays.
    EXPECT_EQ(namesIn(folder), (std::vector<std::string>{".other.tmp", ".scrollwise-app-ba9876543210.tmp"}));
}

TEST(AtomicFile, LeavesTheExportsTemporaryFilesToTheExport) {
    const TemporaryHome home;
    const fs::path folder = home.home();
    // A killed export's finished part, which a resume publishes, and the part it was writing.
    sw::exporter::OutputRecord output;
    output.channelId = "42";
    output.format = "Json";
    const std::string finishedPart = output.pendingPartName(1);
    writeFile(folder / finishedPart, "finished part");
    sw::files::StagedFile writing(folder);
    writing.write("part being written");
    writing.finish();
    const std::string writingPart = writing.temporaryPath().filename().string();
    // Both are aged past the sweep's threshold, so their names alone must protect them.
    for (const std::string& name : {finishedPart, writingPart})
        fs::last_write_time(folder / name, fs::file_time_type::clock::now() - std::chrono::hours(2));

    // This write sweeps the folder but must leave both export files.
    ASSERT_FALSE(sw::app::writeFileAtomically(folder / "settings.json", "{}"));
    std::vector<std::string> expected{finishedPart, writingPart, "settings.json"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(folder), expected);
}
