/*
 * Builds CDN addresses for avatars, stickers, emojis and icons by joining endpoints.cdn with fixed
 * paths, and screens link addresses for script schemes. Image hashes starting "a_" pick GIF and
 * others PNG; account, guild and channel images ask for size 512.
 */
#include "engine/render/message/CdnAddresses.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/text/Ascii.h"

namespace sw::render {
namespace {

// "gif" for an animated image hash ("a_…"), else "png".
std::string_view imageExtension(std::string_view hash) {
    return hash.starts_with("a_") ? "gif" : "png";
}

// Parses the whole text as a base-10 integer. Empty text, a sign or space, trailing characters or
// a value out of range all give nullopt; for example "12ab" fails.
template <typename Integer>
std::optional<Integer> readInteger(std::string_view text) {
    Integer value{};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

bool present(const std::optional<std::string>& text) {
    return text && !text->empty();
}

}  // namespace

std::optional<std::string> processUrl(const std::optional<std::string>& url) {
    if (!url || url->empty()) {
        return std::nullopt;
    }
    // Browsers drop tabs and line breaks anywhere in an address and controls or spaces around it
    // before they read the scheme, so "java\tscript:" must be caught as well.
    std::string scheme;
    // Only this lowercased copy is checked; the address returned is the untouched original.
    for (char c : *url) {
        if (c != '\t' && c != '\n' && c != '\r') {
            scheme += text::toLowerAscii(c);
        }
    }
    // Drops leading bytes up to and including space (0x20); the unsigned cast keeps the bytes of
    // non-ASCII characters. For " Java\tScript:x" the copy becomes "javascript:x" and the result
    // is "#".
    auto start = std::find_if(scheme.begin(), scheme.end(),
                              [](char c) { return static_cast<unsigned char>(c) > ' '; });
    scheme.erase(scheme.begin(), start);
    for (std::string_view unsafe : {"javascript:", "data:text/html", "vbscript:"}) {
        if (scheme.starts_with(unsafe)) {
            return "#";
        }
    }
    return url;
}

std::string getDefaultAvatarUrl(const Endpoints& endpoints, std::string_view userId) {
    auto id = readInteger<std::uint64_t>(userId);
    // Example: an id of 29360128 shifted right 22 bits is 7, and 7 % 6 gives 1, so the address
    // ends "/embed/avatars/1.png". An id that does not parse uses 0.
    std::uint64_t index = id ? (*id >> 22) % 6 : 0;
    return endpoints.cdn + "/embed/avatars/" + std::to_string(index) + ".png";
}

std::optional<std::string> getUserAvatarUrl(const Endpoints& endpoints, std::string_view userId,
                                            const std::optional<std::string>& globalAvatar,
                                            const std::optional<std::string>& guildId,
                                            const std::optional<std::string>& guildAvatar,
                                            const std::optional<std::string>& discriminator) {
    std::string user(userId);
    // A guild avatar needs both the guild id and the avatar hash to be non-empty; otherwise the
    // account avatar is tried.
    if (present(guildId) && present(guildAvatar)) {
        return endpoints.cdn + "/guilds/" + *guildId + "/users/" + user + "/avatars/" + *guildAvatar + "." +
               std::string(imageExtension(*guildAvatar)) + "?size=512";
    }
    if (present(globalAvatar)) {
        return endpoints.cdn + "/avatars/" + user + "/" + *globalAvatar + "." +
               std::string(imageExtension(*globalAvatar)) + "?size=512";
    }
    if (discriminator) {
        // A discriminator of "0", or one that does not parse, gives nullopt; "1337" gives 1337 % 5
        // = 2.
        if (auto number = readInteger<std::uint64_t>(*discriminator); number && *number != 0) {
            return endpoints.cdn + "/embed/avatars/" + std::to_string(*number % 5) + ".png";
        }
    }
    return std::nullopt;
}

std::string stickerUrl(const Endpoints& endpoints, std::string_view stickerId,
                       std::optional<std::int64_t> formatType) {
    std::string_view extension = "gif";
    // An absent format type compares unequal to every number, so it falls through to "gif".
    if (formatType == 1 || formatType == 2) {
        extension = "png";
    } else if (formatType == 3) {
        extension = "json";
    }
    return endpoints.cdn + "/stickers/" + std::string(stickerId) + "." + std::string(extension);
}

std::string customEmojiUrl(const Endpoints& endpoints, std::string_view emojiId, bool animated) {
    return endpoints.cdn + "/emojis/" + std::string(emojiId) + (animated ? ".gif" : ".png");
}

std::string guildIconUrl(const Endpoints& endpoints, std::string_view guildId, std::string_view icon) {
    return endpoints.cdn + "/icons/" + std::string(guildId) + "/" + std::string(icon) + "." +
           std::string(imageExtension(icon)) + "?size=512";
}

std::string channelIconUrl(const Endpoints& endpoints, std::string_view channelId, std::string_view icon) {
    return endpoints.cdn + "/channel-icons/" + std::string(channelId) + "/" + std::string(icon) + "." +
           std::string(imageExtension(icon)) + "?size=512";
}

}  // namespace sw::render
