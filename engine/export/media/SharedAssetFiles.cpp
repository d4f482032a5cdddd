#include "engine/export/media/SharedAssetFiles.h"

namespace sw::exporter {

bool SharedAssetFiles::ensure(const std::string& path, const std::function<bool()>& present,
                              const std::function<bool()>& store) {
    {
        std::unique_lock lock(mutex_);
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

void SharedAssetFiles::reportUnstored(const std::string& path, const std::string& url) {
    std::lock_guard lock(mutex_);
    if (unstored_.insert(path).second) {
        warnings_.push_back("Could not store " + path + " for offline viewing; the page loads it from " +
                            url + " instead.");
    }
}

std::vector<std::string> SharedAssetFiles::warnings() const {
    std::lock_guard lock(mutex_);
    return warnings_;
}

}  // namespace sw::exporter
