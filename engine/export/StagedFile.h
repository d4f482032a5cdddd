#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sw::exporter {

// A file written under a temporary name in the directory where it will live, and renamed to its
// final name only once it is complete, so no reader ever sees it half-written and a failed or
// cancelled export leaves nothing behind. Dropping a file that was not published removes it.
// Writes are buffered. Every failure raises ExportWriteError.
class StagedFile {
  public:
    // Creates the directory when needed.
    explicit StagedFile(const std::filesystem::path& directory);
    ~StagedFile();
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    void write(std::string_view bytes);
    // Flushes everything to the disk and closes the file.
    void finish();
    // Renames the finished file over `target` (in the same directory).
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

class ExportWriteError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace sw::exporter
