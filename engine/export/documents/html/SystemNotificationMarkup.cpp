/*
 * Renders a system notification. The aside holds an icon chosen by message type, and the primary
 * column holds the author's name, a sentence from writeContent, and a timestamp linked to the
 * message. For type 46 the poll result is read once in writeSystemNotification, passed to
 * writeContent for the sentence, and then used by writePollResultBox for the box after the
 * timestamp. writeContent writes a few types itself and hands the others to notificationSentence.
 * When neither gives text, it ends with getFallbackContent.
 */
#include <cmath>

#include "engine/export/documents/MessageNames.h"
#include "engine/export/documents/PlainContent.h"
#include "engine/export/documents/html/HtmlMarkup.h"
#include "engine/export/media/AssetLocalizer.h"
#include "engine/render/message/DateValue.h"
#include "engine/render/message/FallbackContent.h"
#include "engine/render/message/NotificationSentence.h"
#include "engine/render/message/NumberFormat.h"
#include "engine/text/JsWhitespace.h"

namespace sw::exporter::html {

namespace {

// The icons of the newer notifications are drawn in place, so that the page's shared symbols
// stay as they are.
constexpr std::string_view BOOST_ICON =
    R"~(<svg class="chatlog__system-notification-icon" viewBox="0 0 18 18"><path fill="#ff73fa" d="M9 1l6 5-6 11-6-11z"/></svg>)~";
constexpr std::string_view SHIELD_ICON =
    R"~(<svg class="chatlog__system-notification-icon" viewBox="0 0 18 18"><path fill="#faa61a" d="M9 1l7 3v5c0 4-3 7-7 8-4-1-7-4-7-8V4z"/></svg>)~";
constexpr std::string_view STAR_ICON =
    R"~(<svg class="chatlog__system-notification-icon" viewBox="0 0 18 18"><path fill="#faa61a" d="M9 1l2.4 5 5.6.8-4 3.9.9 5.5L9 13.6l-4.9 2.6.9-5.5-4-3.9 5.6-.8z"/></svg>)~";
constexpr std::string_view STAGE_ICON =
    R"~(<svg class="chatlog__system-notification-icon" viewBox="0 0 18 18"><path fill="#3ba55c" d="M9 1a3 3 0 0 1 3 3v5a3 3 0 0 1-6 0V4a3 3 0 0 1 3-3zM4 8h1.5a3.5 3.5 0 0 0 7 0H14a5 5 0 0 1-4.2 4.9V15H12v2H6v-2h2.2v-2.1A5 5 0 0 1 4 8z"/></svg>)~";

// Names the page symbol for the <use> reference; several types share join-icon, and every type not
// listed gets pencil-icon.
std::string_view symbolOf(std::int64_t type) {
    switch (type) {
        case 1:
        case 7:
        case 12:
        case 22:
            return "join-icon";
        case 2:
            return "leave-icon";
        case 3:
            return "call-icon";
        case 6:
            return "pin-icon";
        case 18:
            return "thread-icon";
        case 46:
            return "poll-icon";
        default:
            return "pencil-icon";
    }
}

// Types listed here get one of the inline icons; every other type falls to symbolOf, so each
// notification gets exactly one icon.
void writeIcon(std::string& out, std::int64_t type) {
    switch (type) {
        case 8:
        case 9:
        case 10:
        case 11:
            out += BOOST_ICON;
            return;
        case 24:
        case 36:
        case 37:
        case 38:
        case 39:
            out += SHIELD_ICON;
            return;
        case 25:
        case 26:
        case 32:
        case 44:
            out += STAR_ICON;
            return;
        case 27:
        case 28:
        case 29:
        case 31:
            out += STAGE_ICON;
            return;
        default:
            appendSafeHtml(out,
                           R"~(<svg class="chatlog__system-notification-icon"><use href="#{}"></use></svg>)~",
                           symbolOf(type));
    }
}

// Unlike the reference-returning helper in the message markup, this one returns a pointer, null
// for missing or empty text, so fallbacks can be chained with == nullptr.
const std::string* nonEmpty(const std::optional<std::string>& text) {
    return text && !text->empty() ? &*text : nullptr;
}

// The first mentioned user as notifications name them.
struct Mentioned {
    std::string id;
    std::string name;
    // Built from username, or "" when there is none, then "#" and the padded discriminator, which
    // falls back to "0" when missing.
    std::string fullName;  // always with "#" and four digits
};

// Only the first mention counts; its name is the member nickname, else global_name, else username,
// else an empty string.
std::optional<Mentioned> firstMention(const model::Message& message) {
    if (message.mentions.empty()) {
        return std::nullopt;
    }
    const model::UserMention& user = message.mentions.front();
    const std::string* name = user.member ? nonEmpty(user.member->nick) : nullptr;
    if (name == nullptr) {
        name = nonEmpty(user.global_name);
    }
    if (name == nullptr) {
        name = nonEmpty(user.username);
    }
    return Mentioned{user.id, name ? *name : std::string(),
                     user.username.value_or("") + "#" + padDiscriminator(user.discriminator.value_or("0"))};
}

// The link has no href; it only shows the name, with the full name as its tooltip.
void writeMentionLink(std::string& out, const Mentioned& mention) {
    appendSafeHtml(out, R"~(<a class="chatlog__system-notification-link" title="{}">{}</a>)~",
                   mention.fullName, mention.name);
}

// An empty id counts as missing, so no link points at a bare "#chatlog__message-container-".
std::optional<std::string> referencedId(const model::Message& message) {
    if (message.message_reference && message.message_reference->message_id &&
        !message.message_reference->message_id->empty()) {
        return message.message_reference->message_id;
    }
    return std::nullopt;
}

void writeContent(std::string& out, const ExportContext& context, const model::Message& message,
                  const std::optional<render::PollResultProjection>& pollResult) {
    // Only types 1 and 2 use the mention; for them, a message without mentions breaks out to the
    // fallback text.
    std::optional<Mentioned> mention = firstMention(message);
    switch (message.type) {
        case 1:
            if (mention) {
                out += "<span>added </span>";
                writeMentionLink(out, *mention);
                out += "<span> to the group.</span>";
                return;
            }
            break;
        case 2:
            if (mention) {
                // When the mentioned user is the author, they left; otherwise the author removed
                // them.
                if (message.author && message.author->id == mention->id) {
                    out += "<span>left the group.</span>";
                } else {
                    out += "<span>removed </span>";
                    writeMentionLink(out, *mention);
                    out += "<span> from the group.</span>";
                }
                return;
            }
            break;
        case 3: {
            // A call with no end time is shown as started, with no duration.
            if (!message.call || !message.call->ended_timestamp) {
                out += "<span>started a call.</span>";
                return;
            }
            // A start time that cannot be parsed becomes 0, and an end time that cannot be parsed
            // becomes the start, giving 0 minutes.
            std::int64_t start = render::parseDateValue(message.timestamp).value_or(0);
            std::int64_t end = render::parseDateValue(*message.call->ended_timestamp).value_or(start);
            // Milliseconds become minutes rounded half up: a 90000 ms call gives 1.5 + 0.5 = 2, so
            // "2 minutes"; the plural is kept even for 1.
            auto minutes =
                static_cast<std::int64_t>(std::floor(static_cast<double>(end - start) / 60000.0 + 0.5));
            out += "<span>started a call that lasted " + std::to_string(minutes) + " minutes</span>";
            return;
        }
        case 4:
            // The new name comes from the message content; when the content is missing, the span
            // is left empty.
            appendSafeHtml(
                out,
                R"~(<span>changed the channel name: </span><span class="chatlog__system-notification-link">{}</span>)~",
                message.content);
            return;
        case 5:
            out += "<span>changed the channel icon.</span>";
            return;
        case 6:
            out += "<span>pinned </span>";
            // Without a referenced id, the sentence is written with no link to the pinned message.
            if (std::optional<std::string> id = referencedId(message)) {
                appendSafeHtml(
                    out,
                    R"~(<a class="chatlog__system-notification-link" href="#chatlog__message-container-{}">a message</a>)~",
                    *id);
            }
            out += "<span> to this channel.</span>";
            return;
        case 7:
            out += "<span>joined the server.</span>";
            return;
        case 18:
            out += "<span>started a thread.</span>";
            return;
        case 46:
            // Type 46 without a poll result breaks out to the fallback text.
            if (pollResult) {
                // A question that is blank by JavaScript's whitespace rules gives the short
                // sentence; the leading "'s" joins the author name because no space is written
                // before it for this type.
                if (text::isJsBlank(pollResult->question)) {
                    out += "<span>'s poll has closed.</span>";
                    return;
                }
                out += "<span>'s poll </span>";
                // With a referenced id, the question links to the poll message; without one, it is
                // shown as an unlinked span.
                if (std::optional<std::string> id = referencedId(message)) {
                    appendSafeHtml(
                        out,
                        R"~(<a class="chatlog__system-notification-link" href="#chatlog__message-container-{}">{}</a>)~",
                        *id, pollResult->question);
                } else {
                    appendSafeHtml(out, R"~(<span class="chatlog__system-notification-link">{}</span>)~",
                                   pollResult->question);
                }
                out += "<span> has closed.</span>";
                return;
            }
            break;
        default:
            if (std::optional<render::NotificationSentence> sentence =
                    render::notificationSentence(message)) {
                std::string text = std::move(sentence->text);
                // The sentence follows the author's name, so only an ASCII capital first letter is
                // lowered, for example "Pinned" becomes "pinned"; other first letters stay as they
                // are.
                if (sentence->followsAuthor && !text.empty() && text.front() >= 'A' && text.front() <= 'Z') {
                    text.front() = static_cast<char>(text.front() - 'A' + 'a');
                }
                appendSafeHtml(out, "<span>{}</span>", text);
                return;
            }
            break;
    }
    // Reached by every case above that breaks instead of returning, and by types that
    // notificationSentence does not cover.
    appendSafeHtml(out, "{}", render::getFallbackContent(message, context.locale, context.endpoints));
}

}  // namespace

void writeSystemNotification(std::string& out, const ExportContext& context, const model::Message& message) {
    // Only type 46 reads a poll result; for every other type it stays empty, so no result box is
    // drawn.
    std::optional<render::PollResultProjection> pollResult;
    if (message.type == 46) {
        pollResult = render::getPollResult(message, context.endpoints);
    }
    const model::User author = message.author.value_or(model::User{});
    std::string fullTime = context.formatLocalTime(message.timestamp);
    out += "<div class=\"chatlog__message-aside\">";
    writeIcon(out, message.type);
    appendSafeHtml(
        out,
        R"~(</div><div class="chatlog__message-primary">)~"
        R"~(<span class="chatlog__system-notification-author" title="{}" data-user-id="{}" dir="auto">{}</span>)~",
        authorFullName(message, "Unknown"), author.id, authorNickname(context, message));
    // Type 46 gets no space, so its sentence "'s poll …" joins the author name directly.
    if (message.type != 46) {
        out += "<span> </span>";
    }
    out += "<span class=\"chatlog__system-notification-content\">";
    writeContent(out, context, message, pollResult);
    appendSafeHtml(out,
                   R"~(</span><span class="chatlog__system-notification-timestamp" title="{}">)~"
                   R"~(<a href="#chatlog__message-container-{}">{}</a></span>)~",
                   fullTime, message.id, fullTime);
    if (pollResult) {
        writePollResultBox(out, context, message, *pollResult);
    }
    out += "</div>";
}

// Draws the closed-poll box: the winning emoji if any, the winner's text with a check mark or
// "Poll closed", then the winning share or the total vote count, and a View Poll link when the
// notification refers to a message.
void writePollResultBox(std::string& out, const ExportContext& context, const model::Message& message,
                        const render::PollResultProjection& result) {
    out += R"~(<div class="chatlog__poll-result"><div class="chatlog__poll-result-answer">)~";
    if (result.winningAnswerEmoji) {
        const render::PollResultEmoji& emoji = *result.winningAnswerEmoji;
        appendSafeHtml(
            out,
            R"~(<div class="chatlog__poll-result-emoji-container"><img class="chatlog__poll-result-emoji" )~"
            R"~(alt="{}" title="{}" src="{}" loading="lazy"></div>)~",
            emoji.name, emoji.name, assetUrl(message, emoji.imageUrl));
    }
    out +=
        R"~(<div class="chatlog__poll-result-answer-info"><div class="chatlog__poll-result-answer-text">)~";
    // A winner depends on winningAnswerId, not on the text, so an empty winning text still takes
    // the winner branch.
    bool hasWinner = result.winningAnswerId.has_value();
    if (hasWinner) {
        appendSafeHtml(
            out,
            "{}"
            R"~(<span class="chatlog__poll-result-winner" title="Winning answer"><span aria-hidden="true">✓</span>)~"
            R"~(<span class="chatlog__poll-accessible-label">Winning answer</span></span>)~",
            result.winningAnswerText);
    } else {
        out += "Poll closed";
    }
    out += R"~(</div><div class="chatlog__poll-result-answer-details">)~";
    if (hasWinner) {
        // The share is shown as a whole-number percentage for the locale, and only when there is a
        // winner; otherwise the total vote count is shown.
        appendSafeHtml(out,
                       R"~(<span>Winning answer</span><span aria-hidden="true"> • </span><span>{}</span>)~",
                       render::formatPercentP0(result.winningVoteShare, context.locale));
    } else {
        appendSafeHtml(out, "<span>{}</span>", voteCount(context, result.totalVoteCount));
    }
    out += "</div></div></div>";
    if (std::optional<std::string> id = referencedId(message)) {
        appendSafeHtml(
            out,
            R"~(<a class="chatlog__poll-result-button" href="#chatlog__message-container-{}">View Poll</a>)~",
            *id);
    }
    out += "</div>";
}

}  // namespace sw::exporter::html
