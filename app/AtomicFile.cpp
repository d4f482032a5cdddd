#include "app/AtomicFile.h"

#include <chrono>
#include <mutex>
#include <set>
#include <string>

namespace sw::app {
namespace {

namespace fs = std::filesystem;

// Temporary files of the app are ".scrollwise-app-" + letters and digits + ".tmp".
constexpr std::string_view OWNER = "app-";
constexpr std::string_view TEMPORARY_PREFIX = ".scrollwise-app-";
constexpr std::string_view TEMPORARY_SUFFIX = ".tmp";
// A temporary file untouched this long belongs to no running write (downloads that stop making
// progress fail within a minute).
constexpr auto ABANDONED_AFTER = std::chrono::hours(1);

// The temporary files of writes in progress in this process.
struct Unfinished {
    std::mutex mutex;
    std::set<fs::path> paths;

    static Unfinished& instance() {
        static Unfinished unfinished;
        return unfinished;
    }
    void add(const fs::path& path) {
        std::lock_guard lock(mutex);
        paths.insert(path);
    }
    void drop(const fs::path& path) {
        std::lock_guard lock(mutex);
        paths.erase(path);
    }
};

bool isAppTemporaryName(const std::string& name) {
    return name.size() > TEMPORARY_PREFIX.size() + TEMPORARY_SUFFIX.size() &&
           name.starts_with(TEMPORARY_PREFIX) && name.ends_with(TEMPORARY_SUFFIX);
}

// Removes the app's temporary files an interrupted earlier run left in the folder.
void sweepAbandoned(const fs::path& folder) {
    std::error_code error;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end;
         it.increment(error)) {
        if (!isAppTemporaryName(it->path().filename().string()) || !it->is_regular_file(error))
            continue;
        const auto written = it->last_write_time(error);
        if (!error && now - written > ABANDONED_AFTER)
            fs::remove(it->path(), error);
        error.clear();
    }
}

std::error_code causeOf(const files::FileWriteError& error) {
    return error.cause() ? error.cause() : std::make_error_code(std::errc::io_error);
}

}  // namespace

AtomicFile::AtomicFile(fs::path target, int mode) : target_(std::move(target)), mode_(mode) {}

AtomicFile::~AtomicFile() {
    forget();
}

std::error_code AtomicFile::open() {
    sweepAbandoned(target_.parent_path());
    try {
        file_ = std::make_unique<files::StagedFile>(target_.parent_path(),
                                                    files::StagedFileOptions{mode_, OWNER});
    } catch (const files::FileWriteError& error) {
        return causeOf(error);
    }
    Unfinished::instance().add(file_->temporaryPath());
    // A file that is replaced keeps its own permissions.
    std::error_code error;
    const fs::file_status existing = fs::status(target_, error);
    if (error || !fs::is_regular_file(existing))
        return {};
    fs::permissions(file_->temporaryPath(), existing.permissions(), fs::perm_options::replace, error);
    return error;
}

std::error_code AtomicFile::write(std::string_view bytes) {
    try {
        file_->write(bytes);
    } catch (const files::FileWriteError& error) {
        return causeOf(error);
    }
    return {};
}

std::error_code AtomicFile::commit() {
    try {
        file_->finish();
        file_->publish(target_);
    } catch (const files::FileWriteError& error) {
        return causeOf(error);
    }
    forget();
    return {};
}

void AtomicFile::forget() {
    if (file_) {
        Unfinished::instance().drop(file_->temporaryPath());
        file_.reset();  // removes the temporary file unless it was published
    }
}

void AtomicFile::discardUnfinished() {
    Unfinished& unfinished = Unfinished::instance();
    std::lock_guard lock(unfinished.mutex);
    for (const auto& path : unfinished.paths) {
        std::error_code ignored;
        fs::remove(path, ignored);
    }
    unfinished.paths.clear();
}

std::error_code writeFileAtomically(const fs::path& target, std::string_view bytes, int mode) {
    AtomicFile file(target, mode);
    if (auto error = file.open())
        return error;
    if (auto error = file.write(bytes))
        return error;
    return file.commit();
}

}  // namespace sw::app
