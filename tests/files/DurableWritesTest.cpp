/*
 * Replaces fsync for the whole test program, so that each sync of a directory first records the
 * directory's path and the names it held at that moment before the real system call runs. The test
 * then writes a file in four ways, each into a new temporary folder. For each case it requires
 * that the file exists under its final name and that some recorded sync of that folder listed that
 * name. That can only happen if the folder was synced after the rename. Records go into one global
 * vector guarded by a mutex, so syncs made on other threads are captured too.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/AtomicFile.h"
#include "engine/export/state/ExportStateStore.h"
#include "engine/files/DurableRename.h"
#include "engine/files/StagedFile.h"
#include "support/TestFiles.h"

namespace fs = std::filesystem;

namespace {

// A folder that was synced, with the names it held at that moment.
struct FolderSync {
    std::string folder;
    std::vector<std::string> names;
};

// Guards folderSyncs, which both the fsync override and the checking code touch.
std::mutex syncsMutex;
// Grows for the whole run and is never cleared. Entries are told apart by folder path, not by
// case.
std::vector<FolderSync> folderSyncs;

// Only directory syncs are recorded: an fstat failure or a regular file returns early, so syncing
// the data file itself does not count.
void recordSync(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISDIR(info.st_mode))
        return;
    std::error_code error;
    // On Linux the /proc/self/fd link resolves the descriptor back to an absolute path. On an
    // error the path is empty and the listing below finds nothing.
    const fs::path folder = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    FolderSync sync{folder.string(), {}};
    // A listing error ends the loop quietly, so a partial name list is recorded rather than none.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        sync.names.push_back(it->path().filename().string());
    // The lock is taken only for the push, so the directory is listed outside it.
    std::lock_guard lock(syncsMutex);
    folderSyncs.push_back(std::move(sync));
}

}  // namespace

// Every fsync of the code linked into this program comes here first.
extern "C" int fsync(int fd) {
    recordSync(fd);
    // Calls the raw system call, because calling ::fsync here would resolve back to this override
    // and recurse forever.
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

using sw::testing::TemporaryFolder;

// Whether the folder was synced while it held the name, i.e. after the name was put in place.
bool syncedHolding(const fs::path& folder, const std::string& name) {
    std::lock_guard lock(syncsMutex);
    return std::any_of(folderSyncs.begin(), folderSyncs.end(), [&](const FolderSync& sync) {
        // The folder is made canonical because the /proc link yields a resolved path, while the
        // temporary folder's path may run through a symlink.
        return sync.folder == fs::canonical(folder).string() &&
               std::find(sync.names.begin(), sync.names.end(), name) != sync.names.end();
    });
}

}  // namespace

// A file renamed into place survives a power loss only once its folder is synced as well.
TEST(DurableWrites, EveryFilePutInPlaceHasItsFolderSynced) {
    struct Case {
        std::string what;
        std::string name;
        std::function<void(const fs::path& folder)> write;
    };
    // Each case names the file it must leave behind and a writer that goes through one production
    // path.
    const std::vector<Case> cases = {
        {"an exported document", "general.html",
         [](const fs::path& folder) {
             sw::files::StagedFile file(folder);
             file.write("<html>");
             file.finish();
             // The content is staged, finished, then published under the final name. The order
             // follows the staged file's use elsewhere.
             file.publish(folder / "general.html");
         }},
        {"a finished part put in place", "general [part 2].html",
         [](const fs::path& folder) {
             // A hand-written temporary file, then a durable rename. A false result from
             // renameDurably is the success case.
             std::ofstream(folder / ".scrollwise-0123456789abcdefp2.tmp") << "<html>";
             ASSERT_FALSE(sw::files::renameDurably(folder / ".scrollwise-0123456789abcdefp2.tmp",
                                                   folder / "general [part 2].html"));
         }},
        {"the export state", ".scrollwise-state.json",
         [](const fs::path& folder) {
             sw::exporter::OutputRecord record;
             record.channelId = "42";
             record.format = "Json";
             record.baseName = "general.json";
             sw::exporter::ExportStateStore store;
             // Recording a channel's output makes the store write its state file into that folder.
             store.record(folder.string(), record);
         }},
        {"a file the app writes", "settings.json",
         [](const fs::path& folder) {
             // A false result is success here as well.
             ASSERT_FALSE(sw::app::writeFileAtomically(folder / "settings.json", "{}"));
         }},
    };
    for (const Case& c : cases) {
        // A new folder per case keeps one case's sync from satisfying another case's check.
        const TemporaryFolder folder("durable");
        c.write(folder.path());
        // Existence is checked first, so a writer that never produced the file fails as such, not
        // as a missing sync.
        ASSERT_TRUE(fs::exists(folder.path() / c.name)) << c.what;
        EXPECT_TRUE(syncedHolding(folder.path(), c.name)) << c.what << " was renamed into place unsynced";
    }
}
