#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/discord/Endpoints.h"
#include "engine/export/paths/Platform.h"

namespace sw::exporter {

// A media address without the CDN's expiry and signature parameters (ex, is, hm), so a freshly
// signed address of the same file names the same file. Written as origin + path + the remaining
// query without its "?" — the form earlier exports hashed, so their files are found again.
// Other hosts and unreadable addresses come back unchanged.
std::string normalizeAssetUrl(std::string_view url, const discord::Endpoints& endpoints);

// When a signed CDN address stops working: its "ex" parameter, hexadecimal Unix seconds; nothing
// for an address without a readable one.
std::optional<std::int64_t> signedAddressExpiry(std::string_view url);

// Whether the address is on Discord's CDN or media proxy, not on a site that a message names.
bool isDiscordMediaAddress(std::string_view url, const discord::Endpoints& endpoints);

// Lower-case hexadecimal SHA-256 of the UTF-8 bytes.
std::string sha256Hex(std::string_view text);

// The address's last path segment, percent-decoded; "" when that fails.
std::string tryGetFileName(std::string_view url);

// "{stem cut to 42 characters}-{16 hex of the normalized address's hash}{extension}", made safe.
std::string getAssetFileName(std::string_view url, const discord::Endpoints& endpoints);

// Whether every export into one media folder may share the address's file, because the address
// names one fixed file: the page's libraries and fonts, Twemoji and custom emoji images.
bool isSharedAssetAddress(std::string_view url, const discord::Endpoints& endpoints);

// The address a public page file is fetched from: its own, or the same path on the endpoints'
// page asset mirror.
std::string assetFetchUrl(std::string_view url, const discord::Endpoints& endpoints);

// A local path as an address for an HTML document: absolute paths become file:// URLs, each
// piece between separators is percent-encoded, backslashes become "/".
std::string encodeFilePath(std::string_view path, Platform platform);

}  // namespace sw::exporter
