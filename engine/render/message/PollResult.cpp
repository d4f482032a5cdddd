/*
 * Reads a closed poll's result out of an embed's named string fields into a PollResultProjection.
 * getPollResult first passes the message's embeds through normalizeEmbeds, then returns the first
 * embed that getPollResultProjection accepts. The winning emoji's image address comes from Twemoji
 * or the custom-emoji address, depending on whether a non-blank id field is present.
 */
#include "engine/render/message/PollResult.h"

#include <cstdlib>

#include "engine/discord/CdnAddresses.h"
#include "engine/render/markdown/EmojiImageUrl.h"
#include "engine/render/message/EmbedFields.h"
#include "engine/render/message/NormalizeEmbeds.h"
#include "engine/text/JsWhitespace.h"

namespace sw::render {
namespace {

// Keeps a missing field (nullopt) distinct from a field with no value (""). This lets the optional
// answer id and text carry that difference.
std::optional<std::string> fieldValue(const model::Embed& embed, std::string_view name) {
    const model::EmbedField* field = tryGetEmbedField(embed, name);
    if (!field) {
        return std::nullopt;
    }
    return field->value.value_or("");
}

// A count as Discord writes it into the embed: leading decimal digits, anything else 0.
std::int64_t readCount(const std::optional<std::string>& text) {
    if (!text) {
        return 0;
    }
    const char* start = text->c_str();
    char* end = nullptr;
    // strtoll also skips leading white space and accepts a sign, so " 12abc" reads as 12 and "abc"
    // reads as 0.
    long long value = std::strtoll(start, &end, 10);
    return end == start ? 0 : value;
}

}  // namespace

std::optional<PollResultProjection> getPollResultProjection(const model::Embed& embed,
                                                            const discord::Endpoints& endpoints) {
    if (getEmbedKind(embed) != EmbedKind::PollResult) {
        return std::nullopt;
    }
    PollResultProjection result;
    result.question = fieldValue(embed, "poll_question_text").value_or("");
    result.totalVoteCount = readCount(fieldValue(embed, "total_votes"));
    result.winningVoteCount = readCount(fieldValue(embed, "victor_answer_votes"));
    result.winningAnswerId = fieldValue(embed, "victor_answer_id");
    result.winningAnswerText = fieldValue(embed, "victor_answer_text");
    // The emoji is kept only when its name is non-blank. A blank or absent id marks a standard
    // emoji, which gets a Twemoji address. Only the exact text "true" makes the emoji animated.
    if (auto name = fieldValue(embed, "victor_answer_emoji_name"); name && !text::isJsBlank(*name)) {
        PollResultEmoji emoji;
        auto id = fieldValue(embed, "victor_answer_emoji_id");
        emoji.id = (!id || text::isJsBlank(*id)) ? "" : *id;
        emoji.name = *name;
        emoji.isAnimated = fieldValue(embed, "victor_answer_emoji_animated") == "true";
        emoji.imageUrl = emoji.id.empty() ? getTwemojiUrl(emoji.name)
                                          : discord::customEmojiUrl(endpoints, emoji.id, emoji.isAnimated);
        result.winningAnswerEmoji = emoji;
    }
    // The share stays 0 when no votes were cast, which avoids dividing by zero. For example, 3 of
    // 4 votes gives 0.75.
    if (result.totalVoteCount > 0) {
        result.winningVoteShare =
            static_cast<double>(result.winningVoteCount) / static_cast<double>(result.totalVoteCount);
    }
    return result;
}

std::optional<PollResultProjection> getPollResult(const model::Message& msg,
                                                  const discord::Endpoints& endpoints) {
    // The first embed that projects wins, and any later poll-result embeds are ignored.
    for (const auto& embed : normalizeEmbeds(msg.embeds)) {
        if (auto projection = getPollResultProjection(embed, endpoints)) {
            return projection;
        }
    }
    return std::nullopt;
}

}  // namespace sw::render
