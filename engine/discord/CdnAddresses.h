#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/discord/Endpoints.h"

namespace sw::discord {

// Where Discord keeps its images: every CDN address the product builds comes from here.

// Discord's generated avatar for a user id: /embed/avatars/{(id >> 22) % 6}.png.
std::string getDefaultAvatarUrl(const Endpoints& endpoints, std::string_view userId);

// The avatar the documents show for an account without one: Discord's first avatar for the
// accounts numbered "0000" (webhooks, Discord's own system account), as Discord shows them, else
// getDefaultAvatarUrl by id.
std::string getDocumentDefaultAvatarUrl(const Endpoints& endpoints, std::string_view userId,
                                        const std::optional<std::string>& discriminator);

// The guild avatar, else the account avatar, else the legacy discriminator avatar (a
// discriminator that reads as a number other than 0); nullopt when none applies.
std::optional<std::string> getUserAvatarUrl(const Endpoints& endpoints, std::string_view userId,
                                            const std::optional<std::string>& globalAvatar,
                                            const std::optional<std::string>& guildId,
                                            const std::optional<std::string>& guildAvatar,
                                            const std::optional<std::string>& discriminator = std::nullopt);

// PNG for format types 1 and 2, Lottie JSON for 3, GIF otherwise; GIF stickers (4) are on the
// media host, the others on the CDN.
std::string stickerUrl(const Endpoints& endpoints, std::string_view stickerId,
                       std::optional<std::int64_t> formatType);

std::string customEmojiUrl(const Endpoints& endpoints, std::string_view emojiId, bool animated);
// The same on a CDN origin given alone, for renderers that keep only that.
std::string customEmojiUrl(std::string_view cdn, std::string_view emojiId, bool animated);

// Documents show images at 512 px; the catalogue and the account at 128 px.
inline constexpr int DOCUMENT_IMAGE_SIZE = 512;
inline constexpr int LIST_IMAGE_SIZE = 128;

std::string guildIconUrl(const Endpoints& endpoints, std::string_view guildId, std::string_view icon,
                         int size = DOCUMENT_IMAGE_SIZE);
std::string channelIconUrl(const Endpoints& endpoints, std::string_view channelId, std::string_view icon);
// The account's own avatar (not a guild's), as the signed-in account shows it.
std::string accountAvatarUrl(const Endpoints& endpoints, std::string_view userId, std::string_view avatar,
                             int size = LIST_IMAGE_SIZE);

}  // namespace sw::discord
