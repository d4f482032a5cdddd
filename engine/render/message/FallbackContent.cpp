#include "engine/render/message/FallbackContent.h"

#include <limits>

#include "engine/render/message/ComponentText.h"
#include "engine/render/message/DateValue.h"
#include "engine/render/message/Kinds.h"
#include "engine/render/message/NotificationSentence.h"
#include "engine/render/message/NumberFormat.h"
#include "engine/render/message/PollResult.h"
#include "engine/text/JsWhitespace.h"

namespace sw::render {
namespace {

// The first mentioned user by nickname, else username, else "".
std::string mentionedName(const model::Message& msg) {
    if (msg.mentions.empty()) {
        return "";
    }
    const auto& user = msg.mentions.front();
    // A nickname counts only when present and non-empty; an absent username gives "".
    if (user.member && user.member->nick && !user.member->nick->empty()) {
        return *user.member->nick;
    }
    return user.username.value_or("");
}

std::string callText(const model::Message& msg, std::string_view locale) {
    if (!msg.call || !msg.call->ended_timestamp) {
        return "Started a call.";
    }
    auto ended = parseDateValue(*msg.call->ended_timestamp);
    auto started = parseDateValue(msg.timestamp);
    // Example: a call started at 10:00:00 and ended at 10:02:30 lasts 150000 ms, or 2.5 minutes,
    // which is passed to formatNumberN0 with the locale. If either timestamp fails to parse, the
    // value is NaN.
    double minutes = ended && started ? static_cast<double>(*ended - *started) / 60000.0
                                      : std::numeric_limits<double>::quiet_NaN();
    return "Started a call that lasted " + formatNumberN0(minutes, locale) + " minutes.";
}

std::string authorName(const model::Message& msg) {
    if (!msg.author) {
        return "";
    }
    if (msg.author->global_name && !msg.author->global_name->empty()) {
        return *msg.author->global_name;
    }
    return msg.author->username.value_or("");
}

}  // namespace

std::string getFallbackContent(const model::Message& msg, std::string_view locale,
                               const discord::Endpoints& endpoints) {
    const std::string content = msg.content.value_or("");
    if (!isSystemNotification(msg.type)) {
        return contentStandIn(msg).value_or(content);
    }
    const std::string mentioned = mentionedName(msg);
    switch (msg.type) {
        case 1:
            return mentioned.empty() ? "Added a recipient." : "Added " + mentioned + " to the group.";
        case 2:
            if (mentioned.empty()) {
                return "Removed a recipient.";
            }
            // The first mention is the removed user; when the author removed themself, the
            // sentence says they left.
            if (msg.author && msg.author->id == msg.mentions.front().id) {
                return "Left the group.";
            }
            return "Removed " + mentioned + " from the group.";
        case 3:
            return callText(msg, locale);
        case 4:
            return content.empty() ? "Changed the channel name." : "Changed the channel name: " + content;
        case 5:
            return "Changed the channel icon.";
        case 6:
            return "Pinned a message.";
        case 7:
            return "Joined the server.";
        case 18:
            return "Started a thread.";
        case 46: {
            auto poll = getPollResult(msg, endpoints);
            if (!poll) {
                return "A poll has closed.";
            }
            // A poll question that isJsBlank reports as blank drops out of the sentence.
            if (text::isJsBlank(poll->question)) {
                return authorName(msg) + "'s poll has closed.";
            }
            return authorName(msg) + "'s poll " + poll->question + " has closed.";
        }
        default:
            if (std::optional<NotificationSentence> sentence = notificationSentence(msg)) {
                return sentence->text;
            }
            // A notification type with no sentence falls back to its raw content, which may be "".
            return content;
    }
}

std::optional<std::string> contentStandIn(const model::Message& msg) {
    if ((msg.content && !msg.content->empty()) || isSystemNotification(msg.type)) {
        return std::nullopt;
    }
    // A thread-starter reply whose starter has no content stops here and gives nothing; components
    // and the unknown-type line are not tried.
    if (msg.type == 21 && msg.referenced_message) {
        const model::Message& starter = **msg.referenced_message;
        if (starter.content && !starter.content->empty()) {
            return starter.content;
        }
        return std::nullopt;
    }
    if (isLaidOutFromComponents(msg)) {
        if (std::string text = componentsText(msg.components); !text.empty()) {
            return text;
        }
    }
    // Reached only when there is no content and the components give no text.
    if (!isKnownMessageType(msg.type)) {
        return unsupportedTypeText(msg.type);
    }
    return std::nullopt;
}

}  // namespace sw::render
