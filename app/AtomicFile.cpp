#include "app/AtomicFile.h"

#include <fcntl.h>

#include <cerrno>
#include <random>
#include <string>

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace sw::app {
namespace {

std::error_code lastError() {
    return {errno, std::generic_category()};
}

#ifdef _WIN32
int createExclusive(const std::filesystem::path& path, int /*mode*/) {
    return _wopen(path.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY | _O_NOINHERIT,
                  _S_IREAD | _S_IWRITE);
}
long writeSome(int fd, const char* data, size_t size) {
    return _write(fd, data, static_cast<unsigned>(size > 0x40000000 ? 0x40000000 : size));
}
int syncFile(int fd) {
    return _commit(fd);
}
int closeFile(int fd) {
    return _close(fd);
}
#else
int createExclusive(const std::filesystem::path& path, int mode) {
    return ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, static_cast<mode_t>(mode));
}
long writeSome(int fd, const char* data, size_t size) {
    return ::write(fd, data, size);
}
int syncFile(int fd) {
    return ::fsync(fd);
}
int closeFile(int fd) {
    return ::close(fd);
}
#endif

std::string randomSuffix() {
    static thread_local std::mt19937_64 engine{std::random_device{}()};
    constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (uint64_t bits = engine(); out.size() < 12; bits >>= 4)
        out += digits[bits & 0xF];
    return out;
}

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target, int mode) : target_(std::move(target)), mode_(mode) {}

AtomicFile::~AtomicFile() {
    discard();
}

std::error_code AtomicFile::open() {
    // Hidden, unique and in the target's own folder, so the final rename never crosses devices.
    // The name does not repeat the target's, which may already be as long as names can be.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::filesystem::path candidate = target_.parent_path() / (".scrollwise-" + randomSuffix() + ".tmp");
        fd_ = createExclusive(candidate, mode_);
        if (fd_ >= 0) {
            temporary_ = std::move(candidate);
            return {};
        }
        if (errno != EEXIST)
            return lastError();
    }
    return std::make_error_code(std::errc::file_exists);
}

std::error_code AtomicFile::write(std::string_view bytes) {
    while (!bytes.empty()) {
        const long written = writeSome(fd_, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return lastError();
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return {};
}

std::error_code AtomicFile::commit() {
    if (syncFile(fd_) != 0)
        return lastError();
    const int fd = fd_;
    fd_ = -1;
    if (closeFile(fd) != 0)
        return lastError();
    std::error_code error;
    std::filesystem::rename(temporary_, target_, error);
    if (error)
        return error;
    temporary_.clear();
    return {};
}

void AtomicFile::discard() {
    if (fd_ >= 0)
        closeFile(fd_);
    fd_ = -1;
    if (!temporary_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
        temporary_.clear();
    }
}

std::error_code writeFileAtomically(const std::filesystem::path& target, std::string_view bytes, int mode) {
    AtomicFile file(target, mode);
    if (auto error = file.open())
        return error;
    if (auto error = file.write(bytes))
        return error;
    return file.commit();
}

}  // namespace sw::app
