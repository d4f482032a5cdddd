#pragma once

#include <functional>
#include <string>
#include <unordered_map>

#include "engine/discord/Endpoints.h"

namespace sw::exporter {

// Stores each media address of one channel's export once, in the media folder, under the name
// getAssetFileName gives it. Any failure leaves the remote address in the document; it is not
// remembered, so the address is tried again when it comes up again. One per channel, used from
// that channel's thread only.
class AssetDownloader {
  public:
    struct Options {
        std::string dir;
        bool reuse = false;  // a file already there is used instead of downloaded again
        char separator = '/';
        discord::Endpoints endpoints;
        std::function<bool(const std::string& path)> fileExists;
        // Stores the address's content at `path` in one piece (never a partial file); raises or
        // answers false on failure.
        std::function<bool(const std::string& url, const std::string& path)> download;
    };

    explicit AssetDownloader(Options options) : options_(std::move(options)) {}

    // The local path of the address, or the address itself when it could not be stored.
    std::string resolve(const std::string& url);

  private:
    Options options_;
    std::unordered_map<std::string, std::string> pathsByUrl_;
};

}  // namespace sw::exporter
