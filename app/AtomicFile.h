#pragma once

#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>

#include "engine/files/StagedFile.h"

namespace sw::app {

// A file the app writes (settings, secrets, downloads, files the page saves), replaced in one step
// by files::StagedFile, so a failed or interrupted write never leaves a half-written file where a
// good one was and the new file survives a power loss. What the app adds to it:
// - a file that is replaced keeps its own permissions;
// - failures are answered as error codes, not raised;
// - its temporary files are named as the app's (".scrollwise-app-….tmp"): dropping an
//   uncommitted AtomicFile removes its file, so does the program on its way out
//   (discardUnfinished), and each write sweeps away the app's temporary files that an interrupted
//   earlier run left in the folder. Temporary files of the export (the finished parts a resume
//   publishes among them) are never touched.
class AtomicFile {
  public:
    // Permissions of a newly created file, before the umask (0600 for secrets).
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
    void forget();

    std::filesystem::path target_;
    int mode_;
    std::unique_ptr<files::StagedFile> file_;
};

// The whole content in one go; an error leaves any previous file untouched.
std::error_code writeFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                                    int mode = 0666);

}  // namespace sw::app
