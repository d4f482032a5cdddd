/*
 * Derives the names and forms of media addresses that the export uses. A small parser, splitUrl,
 * gives the lower-case origin, the path and the query, and most functions below build on it.
 * Together they decide whether an address is CDN media or shared page media, and they strip
 * signature parameters so a re-signed address hashes the same. They also name the local file after
 * the address's last segment plus a hash prefix, redirect public page files to a mirror, and write
 * local paths as document addresses.
 */
#include "engine/export/media/AssetAddress.h"

#include <openssl/evp.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

#include "engine/export/UriComponent.h"
#include "engine/export/documents/DocumentOutput.h"
#include "engine/export/media/PageLibraries.h"
#include "engine/export/paths/FileNames.h"
#include "engine/export/paths/PathArithmetic.h"
#include "engine/render/markdown/EmojiImageUrl.h"
#include "engine/text/Ascii.h"
#include "engine/text/JsWhitespace.h"

namespace sw::exporter {

namespace {

// The public hosts of the page's fonts, libraries and Twemoji images.
constexpr std::string_view PUBLIC_PAGE_ASSET_HOSTS[] = {"https://cdn.jsdelivr.net",
                                                        "https://cdnjs.cloudflare.com"};

// The pieces of an absolute http(s)-like address that the media rules look at.
struct UrlParts {
    // Includes everything between "://" and the first "/", "?" or "#", so a port or user part
    // stays in the origin.
    std::string origin;  // scheme://host[:port], lower-case
    // Always begins with "/", which lets tryGetFileName rely on rfind('/') finding one.
    std::string path;    // "/" at least
    std::string query;   // without "?"
};

// Returns nothing when the scheme is empty or holds characters other than letters, digits, "+",
// "-" and ".", or when the authority is empty or contains whitespace.
std::optional<UrlParts> splitUrl(std::string_view url) {
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos || schemeEnd == 0) {
        return std::nullopt;
    }
    for (char c : url.substr(0, schemeEnd)) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || text::isAsciiDigit(c) || c == '+' ||
              c == '-' || c == '.')) {
            return std::nullopt;
        }
    }
    const std::size_t authorityStart = schemeEnd + 3;
    const std::size_t authorityEnd = url.find_first_of("/?#", authorityStart);
    const std::string_view authority = url.substr(authorityStart, authorityEnd - authorityStart);
    if (authority.empty() || authority.find_first_of(" \t\r\n") != std::string_view::npos) {
        return std::nullopt;
    }
    UrlParts parts;
    parts.origin = text::lowerAscii(url.substr(0, authorityStart)) + text::lowerAscii(authority);
    if (authorityEnd == std::string_view::npos) {
        parts.path = "/";
        return parts;
    }
    // The fragment is cut before the query is split, so "a?x=1#y" gives the query "x=1".
    std::string_view rest = url.substr(authorityEnd);
    rest = rest.substr(0, rest.find('#'));
    const std::size_t question = rest.find('?');
    parts.path = std::string(rest.substr(0, question));
    // An authority followed directly by "?" or "#" leaves an empty path, which becomes "/".
    if (parts.path.empty()) {
        parts.path = "/";
    }
    if (question != std::string_view::npos) {
        parts.query = std::string(rest.substr(question + 1));
    }
    return parts;
}

std::string originOf(std::string_view base) {
    const std::optional<UrlParts> parts = splitUrl(base);
    // An unreadable endpoint gives "", which never equals a parsed origin because a parsed
    // authority is never empty.
    return parts ? parts->origin : std::string();
}

bool isSignatureParameter(std::string_view parameter) {
    // Only the name before "=" counts, so a bare "ex" without a value is dropped as well.
    const std::string_view name = parameter.substr(0, parameter.find('='));
    return name == "ex" || name == "is" || name == "hm";
}

// The longest prefix of at most `units` UTF-16 code units that does not split a character.
std::string_view cutUtf16(std::string_view text, std::size_t units) {
    std::size_t used = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // Continuation bytes were counted with their lead byte.
        if ((byte & 0xC0) == 0x80) {
            continue;
        }
        // A four-byte UTF-8 sequence needs a surrogate pair, two UTF-16 units; every other lead
        // byte counts as one. With "a😀b" and units 2, "a" uses 1, the emoji would reach 3, so "a"
        // is returned.
        const std::size_t width = byte >= 0xF0 ? 2 : 1;
        if (used + width > units) {
            return text.substr(0, i);
        }
        used += width;
    }
    return text;
}

}  // namespace

std::optional<std::int64_t> signedAddressExpiry(std::string_view url) {
    std::string_view query = url.substr(0, url.find('#'));
    const std::size_t question = query.find('?');
    if (question == std::string_view::npos) {
        return std::nullopt;
    }
    query.remove_prefix(question + 1);
    while (!query.empty()) {
        // Only the first "ex" parameter is read; a malformed one gives nothing instead of the
        // search going on to a later one.
        const std::string_view parameter = query.substr(0, query.find('&'));
        // The min keeps the last parameter, which has no following "&", from removing past the
        // end.
        query.remove_prefix(std::min(parameter.size() + 1, query.size()));
        if (!parameter.starts_with("ex=")) {
            continue;
        }
        const std::string_view digits = parameter.substr(3);
        std::int64_t seconds = 0;
        // Sixteen hexadecimal digits would overflow; Discord writes eight.
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), seconds, 16);
        // At most 15 hexadecimal digits are accepted, so the value fits in a signed 64-bit
        // integer; "ex=ff" gives 255, while "ex=", "ex=fz" or a 16-digit value give nothing.
        if (digits.empty() || digits.size() > 15 || error != std::errc() ||
            end != digits.data() + digits.size()) {
            return std::nullopt;
        }
        return seconds;
    }
    return std::nullopt;
}

bool isDiscordMediaAddress(std::string_view url, const discord::Endpoints& endpoints) {
    const std::optional<UrlParts> parts = splitUrl(url);
    // Origins are compared after lower-casing, so a host's case does not matter.
    return parts &&
           (parts->origin == originOf(endpoints.cdn) || parts->origin == originOf(endpoints.mediaProxy));
}

std::string normalizeAssetUrl(std::string_view url, const discord::Endpoints& endpoints) {
    const std::optional<UrlParts> parts = splitUrl(url);
    if (!parts ||
        (parts->origin != originOf(endpoints.cdn) && parts->origin != originOf(endpoints.mediaProxy))) {
        return std::string(url);
    }
    std::string kept;
    std::size_t start = 0;
    // For a query such as "ex=1&size=64&&hm=2", empty pieces and ex, is and hm are dropped,
    // leaving "size=64"; the result is then origin + path + "size=64", with no "?" between them.
    while (start <= parts->query.size() && !parts->query.empty()) {
        std::size_t end = parts->query.find('&', start);
        if (end == std::string::npos) {
            end = parts->query.size();
        }
        const std::string_view parameter = std::string_view(parts->query).substr(start, end - start);
        if (!parameter.empty() && !isSignatureParameter(parameter)) {
            kept += kept.empty() ? "" : "&";
            kept += parameter;
        }
        start = end + 1;
    }
    return parts->origin + parts->path + kept;
}

// A SHA-256 digest is 32 bytes, written as 64 lower-case hex characters with the high nibble
// first.
std::string sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char HEX[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += HEX[digest[i] >> 4];
        hex += HEX[digest[i] & 0x0F];
    }
    return hex;
}

std::string tryGetFileName(std::string_view url) {
    const std::optional<UrlParts> parts = splitUrl(url);
    if (!parts) {
        return {};
    }
    const std::string_view segment = std::string_view(parts->path).substr(parts->path.rfind('/') + 1);
    // A segment that does not decode gives "", which getAssetFileName treats as a blank name.
    return decodeUriComponent(segment).value_or("");
}

std::string getAssetFileName(std::string_view url, const discord::Endpoints& endpoints) {
    // The hash comes from the normalized address, so two signings of one file share a name, while
    // the stem comes from the address as given.
    const std::string hash = sha256Hex(normalizeAssetUrl(url, endpoints)).substr(0, 16);
    const std::string name = tryGetFileName(url);
    if (text::isJsBlank(name)) {
        return hash;
    }
    const std::size_t dot = name.rfind('.');
    std::string_view stem = name;
    std::string_view extension;
    // A dot at position 0, as in ".env", is not an extension start, so the whole name stays the
    // stem.
    if (dot != std::string::npos && dot > 0) {
        stem = std::string_view(name).substr(0, dot);
        extension = std::string_view(name).substr(dot);
    }
    // An extension longer than 41 UTF-16 units is kept as part of the stem, so it is cut with the
    // stem and cannot make the name long. "photo.final.png" becomes "photo.final-<16 hex>.png".
    if (DocumentOutput::countUtf16Units(extension) > 41) {
        stem = name;
        extension = {};
    }
    return escapeFileName(std::string(cutUtf16(stem, 42)) + "-" + hash + std::string(extension));
}

std::string encodeFilePath(std::string_view path, Platform platform) {
    std::string encoded;
    if (isPathFullyQualified(path, platform)) {
        encoded = "file://";
        if (!isSeparator(path[0])) {
            encoded += '/';
        }
    }
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        // Colons and separators end a piece and are copied unencoded, backslashes as "/", so "C:\a
        // b\x.png" keeps "C:" and its slashes while each piece passes through encodeUriComponent.
        if (i == path.size() || path[i] == ':' || isSeparator(path[i])) {
            encoded += encodeUriComponent(path.substr(start, i - start));
            if (i < path.size()) {
                encoded += path[i] == '\\' ? '/' : path[i];
            }
            start = i + 1;
        }
    }
    return encoded;
}

bool isSharedAssetAddress(std::string_view url, const discord::Endpoints& endpoints) {
    return url.starts_with(render::TWEMOJI_BASE) || url.starts_with(PAGE_FONTS_BASE) ||
           findBundledLibrary(url).has_value() || url.starts_with(endpoints.cdn + "/emojis/");
}

std::string assetFetchUrl(std::string_view url, const discord::Endpoints& endpoints) {
    if (!endpoints.pageAssetMirror.empty()) {
        for (std::string_view host : PUBLIC_PAGE_ASSET_HOSTS) {
            // The host must be followed by "/", so an address on a host whose name merely begins
            // with the same text is not redirected.
            if (url.starts_with(host) && url.substr(host.size()).starts_with('/')) {
                return endpoints.pageAssetMirror + std::string(url.substr(host.size()));
            }
        }
    }
    return std::string(url);
}

}  // namespace sw::exporter
