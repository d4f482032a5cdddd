/*
 * Counts a poll's votes for each answer and renders the poll as plain text. summarizePoll joins
 * each answer to its result entry by id and marks the winners. pollText then writes that summary
 * line by line, with vote counts through formatNumberN0 and the end time through the caller's
 * `formatLocalTime`.
 */
#include "engine/render/message/PollSummary.h"

#include <algorithm>

#include "engine/render/message/NumberFormat.h"

namespace sw::render {

namespace {

// Absurd counts from a damaged record must not overflow the sums.
std::int64_t votesOf(const model::PollAnswerCount& count) {
    // Negative counts become 0 and counts above 2^40 are capped, which keeps sums over many
    // entries within int64.
    return std::clamp<std::int64_t>(count.count.value_or(0), 0, std::int64_t{1} << 40);
}

// Only exactly 1 takes the singular, as in "1 vote", "0 votes" or "1,234 votes" in en-US.
std::string votesText(std::int64_t votes, std::string_view locale) {
    return formatNumberN0(static_cast<double>(votes), locale) + (votes == 1 ? " vote" : " votes");
}

}  // namespace

PollSummary summarizePoll(const model::Poll& poll) {
    PollSummary summary;
    if (poll.question && poll.question->text) {
        summary.question = *poll.question->text;
    }
    summary.hasResults = poll.results.has_value();
    summary.isFinalized = poll.results && poll.results->is_finalized.value_or(false);
    summary.allowsMultiselect = poll.allow_multiselect.value_or(false);
    std::int64_t most = 0;
    if (poll.results) {
        // The total and the maximum cover every result entry, including any whose id matches no
        // answer.
        for (const model::PollAnswerCount& count : poll.results->answer_counts) {
            summary.totalVotes += votesOf(count);
            most = std::max(most, votesOf(count));
        }
    }
    for (const model::PollAnswer& answer : poll.answers) {
        PollAnswerSummary entry;
        entry.id = answer.answer_id;
        if (answer.poll_media) {
            entry.text = answer.poll_media->text.value_or("");
            // The emoji pointer refers into `poll`, so the summary must not outlive the poll.
            entry.emoji = answer.poll_media->emoji ? &*answer.poll_media->emoji : nullptr;
        }
        if (poll.results && answer.answer_id) {
            // The first entry with the answer's id supplies its votes. An answer with no id, or
            // with no matching entry, keeps 0 votes and meVoted false.
            for (const model::PollAnswerCount& count : poll.results->answer_counts) {
                if (count.id == answer.answer_id) {
                    entry.votes = votesOf(count);
                    entry.meVoted = count.me_voted.value_or(false);
                    break;
                }
            }
        }
        summary.answers.push_back(std::move(entry));
    }
    for (PollAnswerSummary& entry : summary.answers) {
        // Ties all win. With 2, 2 and 1 votes in a finalized poll, both answers with 2 votes are
        // marked.
        entry.winning = summary.isFinalized && most > 0 && entry.votes == most;
    }
    return summary;
}

std::string pollText(const model::Poll& poll, std::string_view locale,
                     const std::function<std::string(std::string_view)>& formatLocalTime) {
    PollSummary summary = summarizePoll(poll);
    std::string out = summary.question + "\n";
    for (const PollAnswerSummary& answer : summary.answers) {
        out += "- ";
        if (answer.emoji && answer.emoji->name && !answer.emoji->name->empty()) {
            // An emoji with an id is written as ":name:", and one without an id as the name
            // itself. A space separates it from the answer text when there is any.
            const bool custom = answer.emoji->id && !answer.emoji->id->empty();
            out += custom ? ":" + *answer.emoji->name + ":" : *answer.emoji->name;
            out += answer.text.empty() ? "" : " ";
        }
        out += answer.text;
        if (summary.hasResults) {
            out += ": " + votesText(answer.votes, locale);
        }
        if (answer.winning) {
            out += " (winning answer)";
        }
        out += "\n";
    }
    if (summary.hasResults) {
        out += votesText(summary.totalVotes, locale) + "\n";
    }
    if (summary.allowsMultiselect) {
        out += "Multiple answers allowed\n";
    }
    // A closed poll shows "Poll closed" and never its end time. The end time also needs a
    // non-empty expiry.
    if (summary.isFinalized) {
        out += "Poll closed\n";
    } else if (poll.expiry && !poll.expiry->empty()) {
        out += "Ends " + formatLocalTime(*poll.expiry) + "\n";
    }
    return out;
}

}  // namespace sw::render
