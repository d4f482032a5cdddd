/*
 * Builds CDN address strings for avatars, stickers, custom emojis, guild icons and channel icons
 * by joining an Endpoints origin with fixed path segments. For hash-based images, imageExtension
 * picks gif or png from the hash, and most addresses end with a ?size= query from sized. The
 * avatar functions form a fallback chain: getUserAvatarUrl tries the guild avatar, then the
 * account avatar, then the discriminator avatar. getDocumentDefaultAvatarUrl covers accounts with
 * no avatar, sending every discriminator except the webhook one to getDefaultAvatarUrl. None of
 * the functions keeps state between calls.
 */
#include "engine/discord/CdnAddresses.h"

#include <charconv>

#include "engine/model/Snowflake.h"

namespace sw::discord {
namespace {

// "gif" for an animated image hash ("a_…"), else "png".
std::string_view imageExtension(std::string_view hash) {
    return hash.starts_with("a_") ? "gif" : "png";
}

// Parses the whole text as an unsigned decimal. Empty text, trailing characters such as "12a", or
// a value beyond the uint64 range all give nullopt, so only a fully numeric string yields a
// number.
std::optional<std::uint64_t> readNumber(std::string_view text) {
    std::uint64_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

// Query suffix for the image size; for example, 512 gives "?size=512".
std::string sized(int size) {
    return "?size=" + std::to_string(size);
}

// An optional counts as present only when it holds non-empty text, so an empty hash or guild id
// falls through to the next avatar choice.
bool present(const std::optional<std::string>& text) {
    return text && !text->empty();
}

// What Discord gives webhooks and its own system account in place of a number.
constexpr std::string_view WEBHOOK_DISCRIMINATOR = "0000";

}  // namespace

std::string getDefaultAvatarUrl(const Endpoints& endpoints, std::string_view userId) {
    auto id = model::snowflakeValue(userId);
    // An id that cannot be read gives index 0. Example: id 29360128 shifted right by 22 gives 7,
    // and 7 % 6 gives 1, so the address ends in /embed/avatars/1.png.
    std::uint64_t index = id ? (*id >> 22) % 6 : 0;
    return endpoints.cdn + "/embed/avatars/" + std::to_string(index) + ".png";
}

std::string getDocumentDefaultAvatarUrl(const Endpoints& endpoints, std::string_view userId,
                                        const std::optional<std::string>& discriminator) {
    // An absent discriminator, or any value other than exactly "0000" (including "0"), goes to the
    // id-based avatar.
    if (discriminator && *discriminator == WEBHOOK_DISCRIMINATOR) {
        return endpoints.cdn + "/embed/avatars/0.png";
    }
    return getDefaultAvatarUrl(endpoints, userId);
}

std::optional<std::string> getUserAvatarUrl(const Endpoints& endpoints, std::string_view userId,
                                            const std::optional<std::string>& globalAvatar,
                                            const std::optional<std::string>& guildId,
                                            const std::optional<std::string>& guildAvatar,
                                            const std::optional<std::string>& discriminator) {
    std::string user(userId);
    // Both the guild id and the guild avatar hash must be non-empty; a guild avatar without a
    // guild id is ignored and the account avatar is tried next.
    if (present(guildId) && present(guildAvatar)) {
        return endpoints.cdn + "/guilds/" + *guildId + "/users/" + user + "/avatars/" + *guildAvatar + "." +
               std::string(imageExtension(*guildAvatar)) + sized(DOCUMENT_IMAGE_SIZE);
    }
    if (present(globalAvatar)) {
        return endpoints.cdn + "/avatars/" + user + "/" + *globalAvatar + "." +
               std::string(imageExtension(*globalAvatar)) + sized(DOCUMENT_IMAGE_SIZE);
    }
    // Only a discriminator that parses fully as a number above zero yields an address. "1234"
    // gives 1234 % 5 = 4, so /embed/avatars/4.png; "0000", "0" or "abc" give nullopt.
    if (discriminator) {
        if (auto number = readNumber(*discriminator); number && *number != 0) {
            return endpoints.cdn + "/embed/avatars/" + std::to_string(*number % 5) + ".png";
        }
    }
    return std::nullopt;
}

std::string stickerUrl(const Endpoints& endpoints, std::string_view stickerId,
                       std::optional<std::int64_t> formatType) {
    // GIF is the default, so an absent format type, or one outside 1 to 3, yields a .gif address.
    std::string_view extension = "gif";
    if (formatType == 1 || formatType == 2) {
        extension = "png";
    } else if (formatType == 3) {
        extension = "json";
    }
    // Discord serves animated GIF stickers from its media host only.
    const std::string& host = formatType == 4 ? endpoints.mediaProxy : endpoints.cdn;
    return host + "/stickers/" + std::string(stickerId) + "." + std::string(extension);
}

std::string customEmojiUrl(const Endpoints& endpoints, std::string_view emojiId, bool animated) {
    return customEmojiUrl(endpoints.cdn, emojiId, animated);
}

std::string customEmojiUrl(std::string_view cdn, std::string_view emojiId, bool animated) {
    return std::string(cdn) + "/emojis/" + std::string(emojiId) + (animated ? ".gif" : ".png");
}

std::string guildIconUrl(const Endpoints& endpoints, std::string_view guildId, std::string_view icon,
                         int size) {
    // An animated hash such as "a_x" gives .gif; when no size is passed, the header's default is
    // DOCUMENT_IMAGE_SIZE.
    return endpoints.cdn + "/icons/" + std::string(guildId) + "/" + std::string(icon) + "." +
           std::string(imageExtension(icon)) + sized(size);
}

std::string channelIconUrl(const Endpoints& endpoints, std::string_view channelId, std::string_view icon) {
    return endpoints.cdn + "/channel-icons/" + std::string(channelId) + "/" + std::string(icon) + "." +
           std::string(imageExtension(icon)) + sized(DOCUMENT_IMAGE_SIZE);
}

std::string accountAvatarUrl(const Endpoints& endpoints, std::string_view userId, std::string_view avatar,
                             int size) {
    return endpoints.cdn + "/avatars/" + std::string(userId) + "/" + std::string(avatar) + "." +
           std::string(imageExtension(avatar)) + sized(size);
}

}  // namespace sw::discord
