/*
 * Renders a message's poll: the question, one bar per answer whose fill is set through the
 * --poll-answer-fill custom property, optional counts and percentages, check marks on answers
 * flagged meVoted, and a footer. All figures come from summarizePoll, which gives per-answer votes
 * and the winning and meVoted flags, plus the total and whether results are shown, final or
 * multiselect. A poll without a question or answers writes nothing.
 */
#include <cstdio>

#include "engine/export/documents/MessageNames.h"
#include "engine/export/documents/html/HtmlMarkup.h"
#include "engine/export/media/AssetLocalizer.h"
#include "engine/render/message/NumberFormat.h"
#include "engine/render/message/PollSummary.h"

namespace sw::exporter::html {

namespace {

// "33.33%": the share of the bar that an answer's votes fill.
std::string fillOf(double share) {
    // Turns a share into a CSS percentage with two decimals; 1 vote of 3 gives 0.3333…, which
    // becomes "33.33%".
    char text[16];
    std::snprintf(text, sizeof text, "%.2f%%", share * 100.0);
    return text;
}

}  // namespace

void writePoll(std::string& out, const ExportContext& context, const model::Message& message) {
    // No poll, no question, or no answers means no markup at all.
    if (!message.poll || !message.poll->question || message.poll->answers.empty()) {
        return;
    }
    const model::Poll& poll = *message.poll;
    const render::PollSummary summary = render::summarizePoll(poll);
    const bool final = summary.isFinalized;

    appendSafeHtml(
        out,
        R"~(<div class="chatlog__poll"><div class="chatlog__poll-question">{}</div><div class="chatlog__poll-answers">)~",
        poll.question->text);
    for (const render::PollAnswerSummary& answer : summary.answers) {
        const bool chosen = answer.meVoted;
        // A total of zero gives a share of 0, so there is no division by zero; 2 votes of 5 give
        // 0.4, shown as fill "40.00%".
        const double share = summary.totalVotes > 0
                                 ? static_cast<double>(answer.votes) / static_cast<double>(summary.totalVotes)
                                 : 0.0;
        std::string classes = "chatlog__poll-answer";
        // The winning class takes precedence; the selected class is added only while the poll is
        // not final.
        if (answer.winning) {
            classes += " chatlog__poll-answer--winning";
        } else if (!final && chosen) {
            classes += " chatlog__poll-answer--selected";
        }
        appendSafeHtml(
            out,
            R"~(<div class="{}" style="--poll-answer-fill: {}"><div class="chatlog__poll-answer-content">)~",
            classes, fillOf(share));
        // An emoji needs an id or a name; with neither, no image is written.
        if (answer.emoji != nullptr && (answer.emoji->id || answer.emoji->name)) {
            appendSafeHtml(
                out,
                R"~(<img class="chatlog__poll-answer-emoji" src="{}" alt="{}" title="{}" loading="lazy">)~",
                assetUrl(message, emojiImageUrl(context.endpoints, *answer.emoji)), answer.emoji->name,
                answer.emoji->name);
        }
        appendSafeHtml(
            out,
            R"~(<span class="chatlog__poll-answer-text">{}</span></div><div class="chatlog__poll-answer-details">)~",
            answer.text);
        // Counts and percentages appear only when the summary says results are shown; the check
        // mark below does not depend on that.
        if (summary.hasResults) {
            appendSafeHtml(
                out,
                R"~(<span class="chatlog__poll-answer-count">{}</span><span class="chatlog__poll-answer-percentage">{}</span>)~",
                voteCount(context, answer.votes), render::formatPercentP0(share, context.locale));
        }
        if (chosen) {
            out +=
                R"~(<span class="chatlog__poll-answer-selected" title="Selected"><span aria-hidden="true">✓</span>)~"
                R"~(<span class="chatlog__poll-accessible-label">Selected</span></span>)~";
        }
        out += "</div></div>";
    }
    out += "</div>";
    const bool multiple = summary.allowsMultiselect;
    // The footer is written only when there are results, multiple answers or an expiry, so "Poll
    // closed" also depends on one of these.
    if (summary.hasResults || multiple || poll.expiry) {
        out += R"~(<div class="chatlog__poll-footer">)~";
        if (summary.hasResults) {
            appendSafeHtml(out, R"~(<span class="chatlog__poll-footer-item">{}</span>)~",
                           voteCount(context, summary.totalVotes));
        }
        if (multiple) {
            out += R"~(<span class="chatlog__poll-footer-item">Multiple answers allowed</span>)~";
        }
        if (final) {
            out += R"~(<span class="chatlog__poll-footer-item">Poll closed</span>)~";
        }
        // The end time shows only while the poll is open; the datetime attribute takes the raw
        // expiry value, and the title and text take the local time.
        if (poll.expiry && !final) {
            std::string ends = context.formatLocalTime(*poll.expiry);
            appendSafeHtml(
                out,
                R"~(<span class="chatlog__poll-footer-item">Ends <time datetime="{}" title="{}">{}</time></span>)~",
                poll.expiry, ends, ends);
        }
        out += "</div>";
    }
    out += "</div>";
}

}  // namespace sw::exporter::html
