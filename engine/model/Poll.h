/*
 * Records of a message poll: a question and answers, each with optional text and emoji, plus
 * optional results with per-entry vote counts. Every scalar is optional and lists may be empty, so
 * absent payload fields leave them unset.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/Emoji.h"

namespace sw::model {

struct PollMedia {
    std::optional<std::string> text;
    std::optional<Emoji> emoji;
};

struct PollAnswer {
    std::optional<std::int64_t> answer_id;
    std::optional<PollMedia> poll_media;
};

struct PollAnswerCount {
    std::optional<std::int64_t> id;
    std::optional<std::int64_t> count;
    std::optional<bool> me_voted;
};

struct PollResults {
    std::optional<bool> is_finalized;
    // Empty when the results carry no counts.
    std::vector<PollAnswerCount> answer_counts;
};

struct Poll {
    std::optional<PollMedia> question;
    std::vector<PollAnswer> answers;
    std::optional<PollResults> results;
    std::optional<bool> allow_multiselect;
    std::optional<std::string> expiry;  // ISO 8601
};

}  // namespace sw::model
