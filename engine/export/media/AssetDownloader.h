#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/discord/Endpoints.h"
#include "engine/export/media/SharedAssetFiles.h"

namespace sw::exporter {

// Stores each media address of one channel's export once, in the media folder, under the name
// getAssetFileName gives it. Any failure leaves the remote address in the document; it is not
// remembered, so the address is tried again when it comes up again. One per channel, used from
// that channel's thread only.
//
// Files that every export shares (isSharedAssetAddress) are stored once per media folder, through
// `shared`, whatever `reuse` says: the page's libraries are written from the program's pinned
// copies (a file of that name is kept only when it holds exactly those bytes), the fonts and
// emoji images are downloaded — from the page asset mirror when one is set — unless already there.
class AssetDownloader {
  public:
    struct Options {
        std::string dir;
        bool reuse = false;  // a file already there is used instead of downloaded again
        char separator = '/';
        discord::Endpoints endpoints;
        std::function<bool(const std::string& path)> fileExists;
        // Stores the address's content at `path` in one piece (never a partial file), refusing
        // more than `declaredSize` bytes when a size is declared; raises or answers false on
        // failure.
        std::function<bool(const std::string& url, const std::string& path,
                           std::optional<std::uint64_t> declaredSize)>
            download;
        // The run's shared files; one of the downloader's own when none is given.
        std::shared_ptr<SharedAssetFiles> shared;
    };

    explicit AssetDownloader(Options options);

    // The local path of the address, or the address itself when it could not be stored.
    std::string resolve(const std::string& url, std::optional<std::uint64_t> declaredSize = std::nullopt);

  private:
    std::string pathInFolder(std::string_view fileName) const;
    // The path of a shared file once it is in the folder; nothing when it could not be stored.
    std::optional<std::string> storeShared(const std::string& url);

    Options options_;
    std::unordered_map<std::string, std::string> pathsByUrl_;
};

}  // namespace sw::exporter
