/*
 * Maps a channel's media addresses to local files in the media folder, remembering each successful
 * mapping. resolve sends page libraries, fonts and emoji images to storeShared, which goes through
 * the run's SharedAssetFiles so that one media folder holds one copy. All other addresses are
 * stored under getAssetFileName by Options::download, unless reuse finds them already present. Any
 * failure other than cancellation leaves the remote address in place.
 */
#include "engine/export/media/AssetDownloader.h"

#include "engine/discord/Cancellation.h"
#include "engine/export/media/AssetAddress.h"
#include "engine/export/media/PageLibraries.h"
#include "engine/export/paths/PathArithmetic.h"

namespace sw::exporter {

AssetDownloader::AssetDownloader(Options options) : options_(std::move(options)) {
    // Makes options_.shared non-null, so storeShared can use it without checking.
    if (!options_.shared) {
        options_.shared = std::make_shared<SharedAssetFiles>();
    }
}

std::string AssetDownloader::resolve(const std::string& url, std::optional<std::uint64_t> declaredSize) {
    // Only successes are memoised, so a failed address is tried again the next time it is
    // resolved.
    if (auto known = pathsByUrl_.find(url); known != pathsByUrl_.end()) {
        return known->second;
    }
    try {
        std::optional<std::string> path;
        if (isSharedAssetAddress(url, options_.endpoints)) {
            path = storeShared(url);
        } else {
            path = pathInFolder(getAssetFileName(url, options_.endpoints));
            // Reuse needs both the flag and a fileExists callback; without either, the file is
            // always downloaded again.
            const bool present = options_.reuse && options_.fileExists && options_.fileExists(*path);
            if (!present && !options_.download(url, *path, declaredSize)) {
                path.reset();
            }
        }
        if (!path) {
            return url;
        }
        pathsByUrl_.emplace(url, *path);
        return *path;
    } catch (const discord::OperationCancelled&) {
        throw;  // a cancelled export stops rather than going on without its media
    } catch (...) {
        return url;
    }
}

std::string AssetDownloader::pathInFolder(std::string_view fileName) const {
    // Trailing separators of dir are removed first, so "media/" and "media" both give
    // "media/name".
    return std::string(withoutTrailingSeparators(options_.dir)) + options_.separator + std::string(fileName);
}

std::optional<std::string> AssetDownloader::storeShared(const std::string& url) {
    const std::optional<BundledLibrary> library = findBundledLibrary(url);
    const std::string path =
        pathInFolder(library ? std::string(library->fileName) : getAssetFileName(url, options_.endpoints));
    bool stored = false;
    try {
        if (library) {
            // Through ensure, a bundled library is written from the program's copy unless the file
            // already holds exactly that content.
            stored = options_.shared->ensure(
                path, [&] { return holdsBundledLibrary(path, *library); },
                [&] {
                    writeBundledLibrary(path, *library);
                    return true;
                });
        } else {
            stored = options_.shared->ensure(
                path, [&] { return options_.fileExists && options_.fileExists(path); },
                [&] {
                    // Shared files are fetched with no declared size, from the mirror address when
                    // assetFetchUrl gives one.
                    return options_.download(assetFetchUrl(url, options_.endpoints), path, std::nullopt);
                });
        }
    } catch (const discord::OperationCancelled&) {
        throw;
    } catch (...) {
        stored = false;
    }
    if (stored) {
        return path;
    }
    // Without its fonts or libraries the page still opens, but not as it should offline.
    if (library || url.starts_with(PAGE_FONTS_BASE)) {
        // Emoji images that could not be stored are not reported; only libraries and fonts are.
        options_.shared->reportUnstored(library ? std::string(library->fileName) : tryGetFileName(url));
    }
    return std::nullopt;
}

}  // namespace sw::exporter
