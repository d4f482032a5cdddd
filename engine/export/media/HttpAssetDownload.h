#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/messages/Message.h"
#include "engine/net/HttpClient.h"

namespace sw::exporter {

// The downloader's way to the network: a GET through the process's shared HTTP client, the body
// streamed into a staged file beside `path` and renamed into place only after a 2xx answer
// arrived in full. `stopRequested` is asked as data arrives; when it says yes the transfer stops
// and nothing is kept.
//
// A download is bounded: it may take downloadTimeLimit(declaredSize) at most, and a body larger
// than its declared size (Discord states an attachment's size in bytes exactly) is refused. Either
// way nothing is kept, and `warn` is told why ("media.tooSlow" or "media.largerThanDeclared" with the
// file's name; "media.folderUnwritable" with the cause when the folder cannot be made), so that the
// document's remote address is explained.
using AssetDownload = std::function<bool(const std::string& url, const std::string& path,
                                         std::optional<std::uint64_t> declaredSize)>;
using AssetDownloadWarning = std::function<void(messages::Message warning)>;
AssetDownload httpAssetDownload(
    const net::HttpClient& http, std::function<bool()> stopRequested, AssetDownloadWarning warn = {},
    std::function<std::chrono::milliseconds(std::optional<std::uint64_t>)> timeLimit = {});

// Larger media are refused rather than filling the disk.
inline constexpr std::uint64_t ASSET_MAX_BYTES = 4ULL << 30;

// A minute for any file, and more for a large declared size at a modest rate, so that a
// trickling server cannot hold an export for long.
std::chrono::milliseconds downloadTimeLimit(std::optional<std::uint64_t> declaredSize);
inline constexpr std::chrono::seconds ASSET_BASE_TIME{60};
inline constexpr std::uint64_t ASSET_MIN_BYTES_PER_SECOND = 256U << 10;

}  // namespace sw::exporter
