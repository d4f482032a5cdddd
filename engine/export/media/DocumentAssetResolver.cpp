#include "engine/export/media/DocumentAssetResolver.h"

#include "engine/export/media/AssetAddress.h"
#include "engine/export/paths/PathArithmetic.h"

namespace sw::exporter {

AssetResolver makeDocumentAssetResolver(std::shared_ptr<AssetDownloader> downloader, std::string documentDir,
                                        bool html, Platform platform) {
    return [downloader = std::move(downloader), documentDir = std::move(documentDir), html,
            platform](const std::string& url) {
        const std::string local = downloader->resolve(url);
        if (local == url) {
            return url;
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
