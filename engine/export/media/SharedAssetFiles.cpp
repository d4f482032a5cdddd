/*
 * Coordinates threads storing shared files under one mutex: stored_ records paths that succeeded,
 * storing_ those being fetched, and unstored_ the names for the single warning.
 */
#include "engine/export/media/SharedAssetFiles.h"

namespace sw::exporter {

bool SharedAssetFiles::ensure(const std::string& path, const std::function<bool()>& present,
                              const std::function<bool()>& store) {
    {
        std::unique_lock lock(mutex_);
        // Waits while another thread works on the path, then takes its remembered success or tries
        // itself.
        settled_.wait(lock, [&] { return !storing_.contains(path); });
        if (stored_.contains(path)) {
            return true;
        }
        storing_.insert(path);
    }
    bool done = false;
    try {
        done = present() || store();
    } catch (...) {
        // Releasing the path on an exception keeps waiters from blocking forever.
        std::lock_guard lock(mutex_);
        storing_.erase(path);
        settled_.notify_all();
        throw;
    }
    std::lock_guard lock(mutex_);
    storing_.erase(path);
    if (done) {
        stored_.insert(path);
    }
    settled_.notify_all();
    return done;
}

void SharedAssetFiles::reportUnstored(const std::string& fileName) {
    std::lock_guard lock(mutex_);
    unstored_.insert(fileName);
}

std::vector<messages::Message> SharedAssetFiles::warnings() const {
    std::lock_guard lock(mutex_);
    if (unstored_.empty()) {
        return {};
    }
    std::string names;
    for (const std::string& name : unstored_) {
        // Names come out in std::set order, sorted, joined by ", ".
        names += (names.empty() ? "" : ", ") + name;
    }
    return {messages::Message("media.pageFilesNotStored",
                              {{"count", std::to_string(unstored_.size())}, {"names", names}})};
}

}  // namespace sw::exporter
