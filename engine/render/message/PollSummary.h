#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/model/Poll.h"

namespace sw::render {

// A poll's answers with their votes, as every document counts them: an answer's votes are those
// of the result entry with its id, the total and the most votes are over every entry; an answer
// wins when the poll is final, the most votes are above 0 and it has them.
struct PollAnswerSummary {
    std::optional<std::int64_t> id;
    std::string text;
    const model::Emoji* emoji = nullptr;  // into the poll
    std::int64_t votes = 0;
    bool winning = false;
    bool meVoted = false;  // the exporting account chose it
};

struct PollSummary {
    std::string question;
    std::vector<PollAnswerSummary> answers;
    std::int64_t totalVotes = 0;
    bool hasResults = false;
    bool isFinalized = false;
    bool allowsMultiselect = false;
};

PollSummary summarizePoll(const model::Poll& poll);

// The poll as lines of text: the question, one line per answer ("- Mountains: 2 votes (winning
// answer)"), then the total, "Multiple answers allowed", "Poll closed" or when it ends. Every line
// ends with a line feed.
std::string pollText(const model::Poll& poll, std::string_view locale,
                     const std::function<std::string(std::string_view)>& formatLocalTime);

}  // namespace sw::render
