#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/files/FileWriteError.h"

namespace sw::files {

struct StagedFileOptions {
    int mode = 0666;  // permissions of the new file, before the umask
    // Marks whose temporary file it is, in its name (lower-case letters, digits and "-").
    std::string_view owner;
};

// A file written under a temporary name in the folder where it will live, and renamed to its
// final name only once every byte is on disk, the folder then synced: no reader ever sees it
// half-written, a power loss keeps either the old file or the new one, and a failed or cancelled
// write leaves nothing behind (dropping a file that was not published removes it). Writes are
// buffered. Every failure raises FileWriteError.
//
// The temporary file is ".scrollwise-" + owner + twelve letters and digits + ".tmp": hidden, and
// not repeating the target's name, which may already be as long as names can be.
class StagedFile {
  public:
    // Creates the folder when needed.
    explicit StagedFile(const std::filesystem::path& folder, const StagedFileOptions& options = {});
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    void write(std::string_view bytes);
    // Flushes everything to the disk and closes the file.
    void finish();
    // Renames the finished file over `target` (in the same folder) and syncs the folder.
    void publish(const std::filesystem::path& target);

    std::uint64_t size() const { return size_; }
    const std::filesystem::path& temporaryPath() const { return temporary_; }

  private:
    void flushBuffer();
    void discard() noexcept;

    std::filesystem::path temporary_;
    std::string buffer_;
    std::uint64_t size_ = 0;
    int fd_ = -1;
    bool published_ = false;
};

}  // namespace sw::files
