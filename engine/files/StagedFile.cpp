/*
 * Writes a file under a unique hidden temporary name and moves it into place. The constructor
 * creates the temporary file exclusively, write buffers up to 64 KiB, and finish flushes, syncs
 * and closes it. publish then renames it durably. The destructor closes the file and deletes it
 * unless it was published, so calls must go write, then finish, then publish.
 */
#include "engine/files/StagedFile.h"

#include <fcntl.h>

#include <cerrno>
#include <random>

#include "engine/files/DurableRename.h"

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace sw::files {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t BUFFER_BYTES = 1 << 16;

#ifdef _WIN32
// The mode is ignored on Windows, where the file is made readable and writable.
int createExclusive(const fs::path& path, int /*mode*/) {
    return _wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}
long writeSome(int fd, const char* data, std::size_t size) {
    // _write takes an unsigned count, so each call is capped at 1 GiB. flushBuffer's loop writes
    // the rest.
    return _write(fd, data, static_cast<unsigned>(size > 0x40000000 ? 0x40000000 : size));
}
int syncFile(int fd) {
    return _commit(fd);
}
int closeFile(int fd) {
    return _close(fd);
}
#else
int createExclusive(const fs::path& path, int mode) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
}
long writeSome(int fd, const char* data, std::size_t size) {
    return ::write(fd, data, size);
}
int syncFile(int fd) {
    return ::fsync(fd);
}
int closeFile(int fd) {
    return ::close(fd);
}
#endif

std::error_code systemError(int error) {
    return {error, std::generic_category()};
}

[[noreturn]] void fail(const fs::path& path, int error) {
    throw FileWriteError("Failed to write " + path.string(), systemError(error));
}

std::string randomSuffix() {
    // Each thread has its own generator, seeded once, so workers share no state.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char ALPHABET[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string suffix;
    for (int i = 0; i < 12; ++i) {
        suffix += ALPHABET[generator() % 36];
    }
    return suffix;
}

}  // namespace

StagedFile::StagedFile(const fs::path& folder, const StagedFileOptions& options) {
    std::error_code error;
    const fs::path directory = folder.empty() ? fs::path(".") : folder;
    fs::create_directories(directory, error);
    if (error) {
        throw FileWriteError("Failed to create the folder " + directory.string(), error);
    }
    // Up to 16 names are tried. Only a name clash (EEXIST) retries; any other error raises at
    // once. Sixteen clashes raise EEXIST.
    for (int attempt = 0; attempt < 16 && fd_ < 0; ++attempt) {
        temporary_ = directory / (".scrollwise-" + std::string(options.owner) + randomSuffix() + ".tmp");
        fd_ = createExclusive(temporary_, options.mode);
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
    // size_ counts every byte accepted, including bytes still in the buffer.
    size_ += bytes.size();
    // With a 65536-byte buffer holding 60000 bytes, a 10000-byte write first flushes the 60000 and
    // then buffers the 10000. A write of 65536 or more is flushed straight away.
    if (buffer_.size() + bytes.size() > BUFFER_BYTES) {
        flushBuffer();
    }
    if (bytes.size() >= BUFFER_BYTES) {
        buffer_.assign(bytes);
        flushBuffer();
        return;
    }
    buffer_.append(bytes);
}

void StagedFile::flushBuffer() {
    // fd_ is -1 after finish or a failed open, so a later write raises EBADF.
    if (fd_ < 0) {
        fail(temporary_, EBADF);
    }
    std::size_t written = 0;
    while (written < buffer_.size()) {
        const long n = writeSome(fd_, buffer_.data() + written, buffer_.size() - written);
        if (n < 0) {
            // A write cut short by a signal is retried; a partial count moves on through the loop.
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
    // EINVAL from the sync is tolerated; it means the file does not support syncing.
    if (syncFile(fd_) != 0 && errno != EINVAL) {
        fail(temporary_, errno);
    }
    const int fd = fd_;
    // fd_ is cleared before closing, so a failed close is not retried by discard.
    fd_ = -1;
    if (closeFile(fd) != 0) {
        fail(temporary_, errno);
    }
}

void StagedFile::publish(const fs::path& target) {
    if (const std::error_code error = renameDurably(temporary_, target)) {
        throw FileWriteError("Failed to write " + target.string(), error);
    }
    // published_ is set only after a successful rename, so a failed publish still lets discard
    // delete the temporary file.
    published_ = true;
}

void StagedFile::discard() noexcept {
    if (fd_ >= 0) {
        closeFile(fd_);
        fd_ = -1;
    }
    if (!published_ && !temporary_.empty()) {
        std::error_code ignored;
        fs::remove(temporary_, ignored);
    }
}

}  // namespace sw::files
