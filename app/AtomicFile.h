#pragma once

#include <filesystem>
#include <string_view>
#include <system_error>

namespace sw::app {

// A file written beside its target under a temporary name and renamed over the target only
// once every byte is on disk, so a failed or interrupted write never leaves a half-written file
// where a good one was. Dropping an uncommitted AtomicFile removes the temporary file; so does
// the program on its way out (discardUnfinished), and the next write into a folder sweeps away
// temporary files of ours that an earlier run left behind.
class AtomicFile {
  public:
    // Permissions of a newly created file, before the umask (0600 for secrets). A file that is
    // replaced keeps its own permissions.
    explicit AtomicFile(std::filesystem::path target, int mode = 0666);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    std::error_code open();
    std::error_code write(std::string_view bytes);
    // Flushes to disk and renames into place, durably.
    std::error_code commit();

    // Removes the temporary files of every write still in progress (the program is exiting).
    static void discardUnfinished();

  private:
    void discard();

    std::filesystem::path target_;
    std::filesystem::path temporary_;
    int mode_;
    int fd_ = -1;
};

// The whole content in one go; an error leaves any previous file untouched.
std::error_code writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                    int mode = 0666);

}  // namespace sw::app
