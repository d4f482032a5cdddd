#include <cmath>

#include "engine/export/documents/MessageNames.h"
#include "engine/export/documents/PlainContent.h"
#include "engine/export/documents/html/HtmlMarkup.h"
#include "engine/export/media/AssetLocalizer.h"
#include "engine/render/message/DateValue.h"
#include "engine/render/message/FallbackContent.h"
#include "engine/render/message/NumberFormat.h"
#include "engine/text/JsWhitespace.h"

namespace sw::exporter::html {

namespace {

std::string_view iconOf(std::int64_t type) {
    switch (type) {
        case 1:
        case 7:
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

const std::string* nonEmpty(const std::optional<std::string>& text) {
    return text && !text->empty() ? &*text : nullptr;
}

// The first mentioned user as notifications name them.
struct Mentioned {
    std::string id;
    std::string name;
    std::string fullName;  // always with "#" and four digits
};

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

void writeMentionLink(std::string& out, const Mentioned& mention) {
    appendSafeHtml(out, R"~(<a class="chatlog__system-notification-link" title="{}">{}</a>)~",
                   mention.fullName, mention.name);
}

std::optional<std::string> referencedId(const model::Message& message) {
    if (message.message_reference && message.message_reference->message_id &&
        !message.message_reference->message_id->empty()) {
        return message.message_reference->message_id;
    }
    return std::nullopt;
}

void writeContent(std::string& out, const ExportContext& context, const model::Message& message,
                  const std::optional<render::PollResultProjection>& pollResult) {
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
            std::int64_t start = render::parseDateValue(message.timestamp).value_or(0);
            std::int64_t end = start;
            if (message.call && message.call->ended_timestamp) {
                end = render::parseDateValue(*message.call->ended_timestamp).value_or(start);
            }
            auto minutes =
                static_cast<std::int64_t>(std::floor(static_cast<double>(end - start) / 60000.0 + 0.5));
            out += "<span>started a call that lasted " + std::to_string(minutes) + " minutes</span>";
            return;
        }
        case 4:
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
            if (pollResult) {
                if (text::isJsBlank(pollResult->question)) {
                    out += "<span>'s poll has closed.</span>";
                    return;
                }
                out += "<span>'s poll </span>";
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
            break;
    }
    appendSafeHtml(out, "{}", render::getFallbackContent(message, context.locale, context.endpoints));
}

}  // namespace

void writeSystemNotification(std::string& out, const ExportContext& context, const model::Message& message) {
    std::optional<render::PollResultProjection> pollResult;
    if (message.type == 46) {
        pollResult = render::getPollResult(message, context.endpoints);
    }
    const model::User author = message.author.value_or(model::User{});
    std::string fullTime = context.formatLocalTime(message.timestamp);
    appendSafeHtml(
        out,
        R"~(<div class="chatlog__message-aside"><svg class="chatlog__system-notification-icon">)~"
        R"~(<use href="#{}"></use></svg></div><div class="chatlog__message-primary">)~"
        R"~(<span class="chatlog__system-notification-author" title="{}" data-user-id="{}">{}</span>)~",
        iconOf(message.type), authorFullName(message, "Unknown"), author.id, authorNickname(message));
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
