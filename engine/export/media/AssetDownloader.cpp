#include "engine/export/media/AssetDownloader.h"

#include "engine/discord/Cancellation.h"
#include "engine/export/media/AssetAddress.h"
#include "engine/export/paths/PathArithmetic.h"

namespace sw::exporter {

std::string AssetDownloader::resolve(const std::string& url) {
    if (auto known = pathsByUrl_.find(url); known != pathsByUrl_.end()) {
        return known->second;
    }
    try {
        const std::string path = std::string(withoutTrailingSeparators(options_.dir)) + options_.separator +
                                 getAssetFileName(url, options_.endpoints);
        const bool present = options_.reuse && options_.fileExists && options_.fileExists(path);
        if (!present && !options_.download(url, path)) {
            return url;
        }
        pathsByUrl_.emplace(url, path);
        return path;
    } catch (const discord::OperationCancelled&) {
        throw;  // a cancelled export stops rather than going on without its media
    } catch (...) {
        return url;
    }
}

}  // namespace sw::exporter
