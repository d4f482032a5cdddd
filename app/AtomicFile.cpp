#include "app/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <random>
#include <set>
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

constexpr std::string_view TEMPORARY_PREFIX = ".scrollwise-";
constexpr std::string_view TEMPORARY_SUFFIX = ".tmp";
// A temporary file untouched this long belongs to no running write (downloads that stop making
// progress fail within a minute).
constexpr auto ABANDONED_AFTER = std::chrono::hours(1);

// The temporary files of writes in progress in this process.
struct Unfinished {
    std::mutex mutex;
    std::set<std::filesystem::path> paths;

    static Unfinished& instance() {
        static Unfinished unfinished;
        return unfinished;
    }
    void add(const std::filesystem::path& path) {
        std::lock_guard lock(mutex);
        paths.insert(path);
    }
    void drop(const std::filesystem::path& path) {
        std::lock_guard lock(mutex);
        paths.erase(path);
    }
};

bool isOurTemporaryName(const std::string& name) {
    return name.starts_with(TEMPORARY_PREFIX) && name.ends_with(TEMPORARY_SUFFIX);
}

// Removes temporary files an interrupted earlier run left in the folder.
void sweepAbandoned(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code error;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end;
         it.increment(error)) {
        if (!isOurTemporaryName(it->path().filename().string()) || !it->is_regular_file(error))
            continue;
        const auto written = it->last_write_time(error);
        if (!error && now - written > ABANDONED_AFTER)
            fs::remove(it->path(), error);
        error.clear();
    }
}

#ifndef _WIN32
// The target's own permissions, for a file that replaces it.
std::optional<mode_t> existingMode(const std::filesystem::path& target) {
    struct stat info {};
    if (::stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    return info.st_mode & 07777;
}

// Makes a rename in the folder survive a crash of the system.
void syncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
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
    sweepAbandoned(target_.parent_path());
    // Hidden, unique and in the target's own folder, so the final rename never crosses devices.
    // The name does not repeat the target's, which may already be as long as names can be.
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::filesystem::path candidate =
            target_.parent_path() /
            (std::string(TEMPORARY_PREFIX) + randomSuffix() + std::string(TEMPORARY_SUFFIX));
        fd_ = createExclusive(candidate, mode_);
        if (fd_ >= 0) {
            temporary_ = std::move(candidate);
            Unfinished::instance().add(temporary_);
#ifndef _WIN32
            if (const auto mode = existingMode(target_); mode && ::fchmod(fd_, *mode) != 0)
                return lastError();
#endif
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
    Unfinished::instance().drop(temporary_);
    temporary_.clear();
#ifndef _WIN32
    syncFolder(target_.parent_path());
#endif
    return {};
}

void AtomicFile::discard() {
    if (fd_ >= 0)
        closeFile(fd_);
    fd_ = -1;
    if (!temporary_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temporary_, ignored);
        Unfinished::instance().drop(temporary_);
        temporary_.clear();
    }
}

void AtomicFile::discardUnfinished() {
    Unfinished& unfinished = Unfinished::instance();
    std::lock_guard lock(unfinished.mutex);
    for (const auto& path : unfinished.paths) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
    unfinished.paths.clear();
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
