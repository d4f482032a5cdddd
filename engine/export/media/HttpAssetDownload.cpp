/*
 * Builds the callable that downloads one media file. The body streams into a staged file in the
 * target's folder, with each chunk first checked against a stop request and a byte limit. The file
 * is published to its path only after a complete 2xx answer. Write failures are rethrown, while
 * size, timeout and expiry problems only warn and return false.
 */
#include "engine/export/media/HttpAssetDownload.h"

#include <chrono>
#include <filesystem>
#include <optional>

#include "engine/export/media/AssetAddress.h"
#include "engine/files/StagedFile.h"

namespace sw::exporter {

// Sixty seconds plus one second per 256 KiB of declared size, counted up to ASSET_MAX_BYTES: no
// size gives 60000 ms, and 2621440 declared bytes give 60000 + 10000 = 70000 ms.
std::chrono::milliseconds downloadTimeLimit(std::optional<std::uint64_t> declaredSize) {
    const std::uint64_t bytes = std::min(declaredSize.value_or(0), ASSET_MAX_BYTES);
    return std::chrono::duration_cast<std::chrono::milliseconds>(ASSET_BASE_TIME) +
           std::chrono::milliseconds(bytes * 1000 / ASSET_MIN_BYTES_PER_SECOND);
}

AssetDownload httpAssetDownload(
    const net::HttpClient& http, std::function<bool()> stopRequested, AssetDownloadWarning warn,
    std::function<std::chrono::milliseconds(std::optional<std::uint64_t>)> timeLimit) {
    if (!timeLimit) {
        timeLimit = downloadTimeLimit;
    }
    // http is captured by reference, so the client must outlive the returned callable.
    return [&http, stopRequested = std::move(stopRequested), warn = std::move(warn),
            timeLimit = std::move(timeLimit)](const std::string& url, const std::string& path,
                                              std::optional<std::uint64_t> declaredSize) {
        const std::filesystem::path target(path);
        std::optional<files::StagedFile> staged;
        try {
            staged.emplace(target.parent_path());
        } catch (const files::FileWriteError& error) {
            if (warn) {
                warn(messages::Message("media.folderUnwritable", {{"cause", error.what()}}));
            }
            throw;
        }
        files::StagedFile& file = *staged;
        net::HttpRequest request;
        request.url = url;
        request.totalTimeout = timeLimit(declaredSize);
        request.stallLimit = net::StallLimit{};
        // A declared size becomes the byte limit, capped at ASSET_MAX_BYTES; without one the cap
        // itself applies.
        const std::uint64_t limit = std::min(declaredSize.value_or(ASSET_MAX_BYTES), ASSET_MAX_BYTES);
        bool tooLarge = false;
        std::optional<files::FileWriteError> writeError;
        const net::HttpResult result = http.perform(request, [&](std::string_view chunk) {
            if (stopRequested && stopRequested()) {
                return false;
            }
            // Checked before writing, so the stored bytes never exceed the limit.
            if (file.size() + chunk.size() > limit) {
                tooLarge = true;
                return false;
            }
            try {
                file.write(chunk);
                return true;
            } catch (const files::FileWriteError& error) {
                // Kept and rethrown after perform returns, rather than thrown through the client's
                // callback.
                writeError = error;
                return false;
            }
        });
        if (writeError) {
            throw *writeError;
        }
        // At most one of these warnings: oversize is reported only when a size was declared, and
        // otherwise a timed-out request reports media.tooSlow.
        if (warn && tooLarge && declaredSize) {
            warn(messages::Message("media.largerThanDeclared", {{"file", tryGetFileName(url)}}));
        } else if (warn && !result.ok() && result.cause == net::HttpFailureCause::TimedOut) {
            warn(messages::Message("media.tooSlow", {{"file", tryGetFileName(url)}}));
        }
        // response is dereferenced only after ok() holds, by short-circuit; any failure or non-2xx
        // status leaves the staged file unpublished.
        if (!result.ok() || result.response->status < 200 || result.response->status > 299) {
            // Discord's signed addresses stop working after a day or so; the CDN then answers
            // as for a file that does not exist.
            const std::optional<std::int64_t> expiry = signedAddressExpiry(url);
            const std::int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                                         std::chrono::system_clock::now().time_since_epoch())
                                         .count();
            if (warn && result.ok() && expiry && *expiry < now &&
                (result.response->status == 403 || result.response->status == 404 ||
                 result.response->status == 410)) {
                warn(messages::Message("media.expired", {{"file", tryGetFileName(url)}}));
            }
            return false;
        }
        file.finish();
        file.publish(target);
        return true;
    };
}

}  // namespace sw::exporter
