#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/discord/Endpoints.h"
#include "engine/model/Embed.h"
#include "engine/model/Message.h"

namespace sw::render {

struct PollResultEmoji {
    std::string id;  // empty for a standard emoji
    std::string name;
    bool isAnimated = false;
    std::string imageUrl;
};

// What Discord's "poll_result" embed says about a closed poll.
struct PollResultProjection {
    std::string question;
    std::int64_t totalVoteCount = 0;
    std::int64_t winningVoteCount = 0;
    std::optional<std::string> winningAnswerId;
    std::optional<std::string> winningAnswerText;
    std::optional<PollResultEmoji> winningAnswerEmoji;
    double winningVoteShare = 0;  // 0 to 1
};

// The projection of a PollResult embed; nullopt for every other kind.
std::optional<PollResultProjection> getPollResultProjection(const model::Embed& embed,
                                                            const discord::Endpoints& endpoints);

// The first poll result among the message's embeds (after normalizeEmbeds).
std::optional<PollResultProjection> getPollResult(const model::Message& msg,
                                                  const discord::Endpoints& endpoints);

}  // namespace sw::render
