#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/discord/Endpoints.h"

namespace sw::render {

using discord::Endpoints;

// Neutralises addresses that would run script when followed: "#" for javascript:, vbscript: and
// data:text/html; nullopt for an empty or absent address; anything else unchanged.
std::optional<std::string> processUrl(const std::optional<std::string>& url);

// Discord's generated avatar for a user id: /embed/avatars/{(id >> 22) % 6}.png.
std::string getDefaultAvatarUrl(const Endpoints& endpoints, std::string_view userId);

// The guild avatar, else the account avatar, else the legacy discriminator avatar; nullopt when
// none applies (callers then use getDefaultAvatarUrl).
std::optional<std::string> getUserAvatarUrl(const Endpoints& endpoints, std::string_view userId,
                                            const std::optional<std::string>& globalAvatar,
                                            const std::optional<std::string>& guildId,
                                            const std::optional<std::string>& guildAvatar,
                                            const std::optional<std::string>& discriminator = std::nullopt);

// PNG for format types 1 and 2, Lottie JSON for 3, GIF otherwise.
std::string stickerUrl(const Endpoints& endpoints, std::string_view stickerId,
                       std::optional<std::int64_t> formatType);

std::string customEmojiUrl(const Endpoints& endpoints, std::string_view emojiId, bool animated);

std::string guildIconUrl(const Endpoints& endpoints, std::string_view guildId, std::string_view icon);
std::string channelIconUrl(const Endpoints& endpoints, std::string_view channelId, std::string_view icon);

}  // namespace sw::render
