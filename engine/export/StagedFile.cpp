/*
 * Implements the staged write on POSIX descriptors. The constructor creates an exclusive temporary
 * file in the target folder, and write gathers bytes in a 64 KiB buffer. finish flushes, syncs and
 * closes, and publish then renames the temporary over the target. The destructor calls discard,
 * which closes any open descriptor and deletes the temporary unless publish succeeded, so a throw
 * at any step leaves no stray file.
 */
#include "engine/export/StagedFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <system_error>

namespace sw::exporter {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t BUFFER_BYTES = 1 << 16;

[[noreturn]] void fail(const fs::path& path, int error) {
    throw ExportWriteError("Failed to write " + path.string() + ": " + std::strerror(error));
}

// Twelve characters drawn from 36. The generator is per thread, so concurrent exports share no
// generator state.
std::string randomSuffix() {
    thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char ALPHABET[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 12; ++i) {
        suffix += ALPHABET[generator() % 36];
    }
    return suffix;
}

}  // namespace

StagedFile::StagedFile(const fs::path& directory) {
    std::error_code error;
    const fs::path folder = directory.empty() ? fs::path(".") : directory;
    fs::create_directories(folder, error);
    if (error) {
        throw ExportWriteError("Failed to create the folder " + folder.string() + ": " + error.message());
    }
    // O_EXCL fails when the name already exists. Only that collision, EEXIST, retries with a fresh
    // name, up to 16 attempts; any other error raises at once.
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        temporary_ = folder / (".scrollwise-" + randomSuffix() + ".tmp");
        fd_ = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd_ < 0 && errno != EEXIST) {
            fail(temporary_, errno);
        }
    }
    if (fd_ < 0) {
        fail(temporary_, EEXIST);
    }
    buffer_.reserve(BUFFER_BYTES);
}

StagedFile::~StagedFile() {
    discard();
}

void StagedFile::write(std::string_view bytes) {
    // Counts bytes accepted, including bytes still sitting in the buffer.
    size_ += bytes.size();
    if (buffer_.size() + bytes.size() > BUFFER_BYTES) {
        flushBuffer();
    }
    // A chunk at least as large as the buffer is written directly after anything pending, which
    // keeps byte order. For example, with 10 KiB pending and 100 KiB arriving, the 10 KiB go out
    // first, then the 100 KiB.
    if (bytes.size() >= BUFFER_BYTES) {
        buffer_.assign(bytes);
        flushBuffer();
        return;
    }
    buffer_.append(bytes);
}

void StagedFile::flushBuffer() {
    if (fd_ < 0) {
        fail(temporary_, EBADF);
    }
    std::size_t written = 0;
    // write may store fewer bytes than asked, so the loop continues from where it stopped, and an
    // interrupted call is retried.
    while (written < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + written, buffer_.size() - written);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail(temporary_, errno);
        }
        written += static_cast<std::size_t>(n);
    }
    buffer_.clear();
}

void StagedFile::finish() {
    flushBuffer();
    // EINVAL means the descriptor does not support syncing; only other errors fail.
    if (::fsync(fd_) != 0 && errno != EINVAL) {
        fail(temporary_, errno);
    }
    // fd_ is cleared before close, so a failing close is not repeated by discard, and the
    // temporary is still removed.
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) {
        fail(temporary_, errno);
    }
}

void StagedFile::publish(const fs::path& target) {
    std::error_code error;
    fs::rename(temporary_, target, error);
    if (error) {
        throw ExportWriteError("Failed to write " + target.string() + ": " + error.message());
    }
    published_ = true;
}

void StagedFile::discard() noexcept {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    // After publish the temporary path names the published file, so it must be kept.
    if (!published_ && !temporary_.empty()) {
        std::error_code ignored;
        fs::remove(temporary_, ignored);
    }
}

}  // namespace sw::exporter
