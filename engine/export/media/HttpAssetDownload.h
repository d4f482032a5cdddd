#pragma once

#include <functional>
#include <string>

#include "engine/net/HttpClient.h"

namespace sw::exporter {

// The downloader's way to the network: a GET through the process's shared HTTP client, the body
// streamed into a staged file beside `path` and renamed into place only after a 2xx answer
// arrived in full. `stopRequested` is asked as data arrives; when it says yes the transfer stops
// and nothing is kept.
using AssetDownload = std::function<bool(const std::string& url, const std::string& path)>;
AssetDownload httpAssetDownload(const net::HttpClient& http, std::function<bool()> stopRequested);

// Larger media are refused rather than filling the disk.
inline constexpr std::uint64_t ASSET_MAX_BYTES = 4ULL << 30;

}  // namespace sw::exporter
