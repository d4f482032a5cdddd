#include "tools/fake-discord/PlaceholderMedia.h"

#include <array>
#include <string>

namespace sw::fake {

namespace {

// A valid 1×1 PNG and GIF; readers ignore what follows their end markers.
constexpr unsigned char PNG[] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D,
                                 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
                                 0x08, 0x06, 0x00, 0x00, 0x00, 0x1F, 0x15, 0xC4, 0x89, 0x00, 0x00, 0x00,
                                 0x0D, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9C, 0x63, 0x60, 0x60, 0x60, 0xF8,
                                 0x0F, 0x00, 0x01, 0x04, 0x01, 0x00, 0x5F, 0x2E, 0x2D, 0x2B, 0x00, 0x00,
                                 0x00, 0x00, 0x49, 0x45, 0x4E, 0x44, 0xAE, 0x42, 0x60, 0x82};
constexpr unsigned char GIF[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80,
                                 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04,
                                 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01,
                                 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};

// Prefixes match only at the start of the path, so "/x/avatars/a.png" is not served.
// "/embed/avatars/" needs its own entry because it does not start with "/avatars/".
constexpr std::array<std::string_view, 11> FOLDERS = {"/attachments/",   "/ephemeral-attachments/",
                                                      "/avatars/",       "/embed/avatars/",
                                                      "/emojis/",        "/stickers/",
                                                      "/icons/",         "/guilds/",
                                                      "/channel-icons/", "/banners/",
                                                      "/external/"};

struct Kind {
    std::string_view extension, contentType;
    bool gif;
};
// Searched in this order, and the first extension that ends the path wins. The `gif` flag alone
// chooses the GIF body; every other non-JSON kind, video and audio included, gets the PNG bytes
// under its own content type.
constexpr std::array<Kind, 12> KINDS = {{{".png", "image/png", false},
                                         {".jpg", "image/jpeg", false},
                                         {".jpeg", "image/jpeg", false},
                                         {".webp", "image/webp", false},
                                         {".gif", "image/gif", true},
                                         {".json", "application/json", false},
                                         {".txt", "text/plain; charset=utf-8", false},
                                         {".pdf", "application/pdf", false},
                                         {".mp4", "video/mp4", false},
                                         {".mp3", "audio/mpeg", false},
                                         {".webm", "video/webm", false},
                                         {".ogg", "audio/ogg", false}}};

}  // namespace

std::optional<CdnFile> placeholderMedia(std::string_view path) {
    bool inFolder = false;
    // Every prefix is tried without stopping early; only whether any of them matched counts.
    for (const auto folder : FOLDERS) {
        inFolder = inFolder || path.starts_with(folder);
    }
    if (!inFolder) {
        return std::nullopt;
    }
    for (const auto& kind : KINDS) {
        if (!path.ends_with(kind.extension)) {
            continue;
        }
        CdnFile file{std::string(kind.contentType), {}};
        if (kind.extension == ".json") {
            file.bytes = R"({"v":"5.8.1","fr":30,"ip":0,"op":30,"w":160,"h":160,"layers":[]})";
        } else if (kind.gif) {
            file.bytes.assign(reinterpret_cast<const char*>(GIF), sizeof GIF);
        } else {
            file.bytes.assign(reinterpret_cast<const char*>(PNG), sizeof PNG);
        }
        // JSON gets nothing appended, since trailing path text would no longer parse as JSON, so
        // every .json path returns the same bytes.
        if (kind.extension != ".json") {
            file.bytes += path;
        }
        return file;
    }
    // Reached for a media path with no known extension: "/attachments/1/2/archive.zip" gets
    // "placeholder /attachments/1/2/archive.zip" as application/octet-stream.
    return CdnFile{"application/octet-stream", "placeholder " + std::string(path)};
}

}  // namespace sw::fake
