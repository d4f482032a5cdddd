#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/discord/Endpoints.h"
#include "engine/model/Invite.h"

namespace sw::render {

// Codes of the invite short links ("https://discord.gg/abc") in a message text, in order of first
// appearance, each once. Links are found as auto-links are; other invite forms are not read.
std::vector<std::string> extractInviteCodes(std::string_view content, const discord::Endpoints& endpoints);

// The invite as documents show it; nullopt when Discord had no record for the code. An invite
// without a guild belongs to the direct-message pseudo-guild.
std::optional<model::NormalizedInvite> normalizeInvite(const std::optional<model::Invite>& data,
                                                       std::string_view code,
                                                       const discord::Endpoints& endpoints);

}  // namespace sw::render
