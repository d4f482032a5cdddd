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

void SharedAssetFiles::reportUnstored(const std::string& fileName) {
    std::lock_guard lock(mutex_);
    unstored_.insert(fileName);
}

std::vector<std::string> SharedAssetFiles::warnings() const {
    std::lock_guard lock(mutex_);
    if (unstored_.empty()) {
        return {};
    }
    std::string names;
    for (const std::string& name : unstored_) {
        names += (names.empty() ? "" : ", ") + name;
    }
    return {"Offline viewing: " + std::to_string(unstored_.size()) +
            " page file(s) could not be stored with the media (" + names +
            "); the pages load them from the network when opened. Check the connection and export again."};
}

}  // namespace sw::exporter
