#include <algorithm>
#include <cstdio>

#include "engine/export/documents/MessageNames.h"
#include "engine/export/documents/html/HtmlMarkup.h"
#include "engine/export/media/AssetLocalizer.h"
#include "engine/render/message/NumberFormat.h"

namespace sw::exporter::html {

namespace {

// "33.33%": the share of the bar that an answer's votes fill.
std::string fillOf(double share) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f%%", share * 100.0);
    return text;
}

const model::PollAnswerCount* countOf(const model::Poll& poll, const model::PollAnswer& answer) {
    if (!poll.results || !answer.answer_id) {
        return nullptr;
    }
    for (const model::PollAnswerCount& count : poll.results->answer_counts) {
        if (count.id == answer.answer_id) {
            return &count;
        }
    }
    return nullptr;
}

}  // namespace

void writePoll(std::string& out, const ExportContext& context, const model::Message& message) {
    if (!message.poll || !message.poll->question || message.poll->answers.empty()) {
        return;
    }
    const model::Poll& poll = *message.poll;
    std::int64_t total = 0;
    std::int64_t winning = 0;
    if (poll.results) {
        for (const model::PollAnswerCount& count : poll.results->answer_counts) {
            // Absurd counts from a damaged record must not overflow the sum.
            std::int64_t votes = std::clamp<std::int64_t>(count.count.value_or(0), 0, std::int64_t{1} << 40);
            total += votes;
            winning = std::max(winning, votes);
        }
    }
    bool final = poll.results && poll.results->is_finalized.value_or(false);

    appendSafeHtml(
        out,
        R"~(<div class="chatlog__poll"><div class="chatlog__poll-question">{}</div><div class="chatlog__poll-answers">)~",
        poll.question->text);
    for (const model::PollAnswer& answer : poll.answers) {
        const model::PollAnswerCount* count = countOf(poll, answer);
        std::int64_t votes =
            count ? std::clamp<std::int64_t>(count->count.value_or(0), 0, std::int64_t{1} << 40) : 0;
        bool chosen = count && count->me_voted.value_or(false);
        bool winner = final && winning > 0 && votes >= winning;
        double share = total > 0 ? static_cast<double>(votes) / static_cast<double>(total) : 0.0;
        std::string classes = "chatlog__poll-answer";
        if (winner) {
            classes += " chatlog__poll-answer--winning";
        } else if (!final && chosen) {
            classes += " chatlog__poll-answer--selected";
        }
        appendSafeHtml(
            out,
            R"~(<div class="{}" style="--poll-answer-fill: {}"><div class="chatlog__poll-answer-content">)~",
            classes, fillOf(share));
        const std::optional<model::PollMedia>& media = answer.poll_media;
        if (media && media->emoji && (media->emoji->id || media->emoji->name)) {
            appendSafeHtml(
                out,
                R"~(<img class="chatlog__poll-answer-emoji" src="{}" alt="{}" title="{}" loading="lazy">)~",
                assetUrl(message, emojiImageUrl(context.endpoints, *media->emoji)), media->emoji->name,
                media->emoji->name);
        }
        appendSafeHtml(
            out,
            R"~(<span class="chatlog__poll-answer-text">{}</span></div><div class="chatlog__poll-answer-details">)~",
            media ? media->text : std::nullopt);
        if (poll.results) {
            appendSafeHtml(
                out,
                R"~(<span class="chatlog__poll-answer-count">{}</span><span class="chatlog__poll-answer-percentage">{}</span>)~",
                voteCount(context, votes), render::formatPercentP0(share, context.locale));
        }
        if (chosen) {
            out +=
                R"~(<span class="chatlog__poll-answer-selected" title="Selected"><span aria-hidden="true">✓</span>)~"
                R"~(<span class="chatlog__poll-accessible-label">Selected</span></span>)~";
        }
        out += "</div></div>";
    }
    out += "</div>";
    bool multiple = poll.allow_multiselect.value_or(false);
    if (poll.results || multiple || poll.expiry) {
        out += R"~(<div class="chatlog__poll-footer">)~";
        if (poll.results) {
            appendSafeHtml(out, R"~(<span class="chatlog__poll-footer-item">{}</span>)~",
                           voteCount(context, total));
        }
        if (multiple) {
            out += R"~(<span class="chatlog__poll-footer-item">Multiple answers allowed</span>)~";
        }
        if (final) {
            out += R"~(<span class="chatlog__poll-footer-item">Poll closed</span>)~";
        }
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
