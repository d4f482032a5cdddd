#include "engine/export/media/DocumentAssetResolver.h"

#include <unordered_map>

#include "engine/export/media/AssetAddress.h"
#include "engine/export/media/LottieStickerScript.h"
#include "engine/export/paths/PathArithmetic.h"

namespace sw::exporter {

AssetResolver makeDocumentAssetResolver(std::shared_ptr<AssetDownloader> downloader, std::string documentDir,
                                        bool html, Platform platform) {
    // Per stored Lottie file: whether its script could be written (asked once per channel).
    auto lottieScripts = std::make_shared<std::unordered_map<std::string, bool>>();
    return [downloader = std::move(downloader), documentDir = std::move(documentDir), html, platform,
            lottieScripts](const std::string& url, std::optional<std::uint64_t> declaredSize) {
        const std::string local = downloader->resolve(url, declaredSize);
        if (local == url) {
            return url;
        }
        // An HTML page shows a stored animated sticker through its script; without one the
        // sticker stays at its remote address rather than pointing at a file the page cannot read.
        if (html && isLottieStickerAddress(url)) {
            auto [known, added] = lottieScripts->try_emplace(local, false);
            if (added) {
                known->second = writeLottieStickerScript(local);
            }
            if (!known->second) {
                return url;
            }
        }
        std::string path = getRelativePath(documentDir, local, platform);
        if (isOutsideBase(path, platform)) {
            path = local;
        }
        return html ? encodeFilePath(path, platform) : path;
    };
}

std::string htmlAssetText(const std::string& url, const std::string& plainAnswer, Platform platform) {
    return plainAnswer == url ? url : encodeFilePath(plainAnswer, platform);
}

}  // namespace sw::exporter
