/*
 * Renames a file and then flushes the target's folder, so the new name lasts through a crash.
 * Folder sync exists only outside Windows, and a failed sync is ignored.
 */
#include "engine/files/DurableRename.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

namespace sw::files {

namespace {

void syncFolder(const std::filesystem::path& folder) {
#ifndef _WIN32
    // A bare file name has an empty parent, so the current folder is synced. A path that is not a
    // directory fails to open and is skipped.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    ::fsync(fd);
    ::close(fd);
#else
    (void)folder;  // folders cannot be synced there
#endif
}

}  // namespace

std::error_code renameDurably(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (!error) {
        // The folder is synced only after a successful rename. The rename's own error is the only
        // one reported.
        syncFolder(to.parent_path());
    }
    return error;
}

}  // namespace sw::files
