/*
 * Turns a message's numeric type into the sentence shown for it. notificationSentence switches on
 * the type and passes the cases that read the message's content, embeds, subscription data or
 * purchase data to small helpers. Each helper falls back to a fixed sentence when that data is
 * absent or empty. Types not listed in the switch yield nullopt, and unsupportedTypeText gives a
 * separate text that names a type.
 */
#include "engine/render/message/NotificationSentence.h"

#include "engine/render/message/EmbedFields.h"

namespace sw::render {

namespace {

// Returns a pointer into `text` when it holds a non-empty string, else null, so callers treat
// absent and empty alike. The pointer is valid only while the optional lives.
const std::string* nonEmpty(const std::optional<std::string>& text) {
    return text && !text->empty() ? &*text : nullptr;
}

// " N times" for a boost message that counts several boosts (its content), else "".
std::string boostTimes(const model::Message& msg) {
    // Only a count made of digits and not equal to "1" is written. For example, "3" gives " 3
    // times", while "1", "3x" or missing content give nothing.
    const std::string* count = nonEmpty(msg.content);
    if (count == nullptr || *count == "1" || count->find_first_not_of("0123456789") != std::string::npos) {
        return "";
    }
    return " " + *count + " times";
}

// Level 0 leaves out the level sentence. For example, level 2 with content "3" gives "Boosted the
// server 3 times. The server has reached Level 2."
NotificationSentence boost(const model::Message& msg, int level) {
    std::string text = "Boosted the server" + boostTimes(msg) + ".";
    if (level > 0) {
        text += " The server has reached Level " + std::to_string(level) + ".";
    }
    return {text};
}

// Reads a field only from the first AutoMod embed. If that embed lacks the field, or the field has
// no value, the result is "" and later AutoMod embeds are not consulted.
std::string fieldValue(const model::Message& msg, std::string_view name) {
    for (const model::Embed& embed : msg.embeds) {
        if (isAutoModerationEmbed(embed)) {
            const model::EmbedField* field = tryGetEmbedField(embed, name);
            return field && field->value ? *field->value : std::string();
        }
    }
    return "";
}

NotificationSentence autoModeration(const model::Message& msg) {
    std::string text = "Had a message flagged by AutoMod";
    // The rule name is added only when it is non-empty. When the message has content, the content
    // follows a colon in place of the closing full stop.
    if (std::string rule = fieldValue(msg, "rule_name"); !rule.empty()) {
        text += " (rule: " + rule + ")";
    }
    if (const std::string* content = nonEmpty(msg.content)) {
        return {text + ": " + *content};
    }
    return {text + "."};
}

NotificationSentence subscription(const model::Message& msg) {
    // A missing subscription record behaves as an empty one and gives "Joined a server
    // subscription." A renewal of tier "Gold" after 1 month gives "Renewed Gold and has been a
    // subscriber for 1 month."
    const model::RoleSubscriptionData data =
        msg.role_subscription_data.value_or(model::RoleSubscriptionData{});
    const std::string* tier = nonEmpty(data.tier_name);
    std::string text = std::string(data.is_renewal.value_or(false) ? "Renewed " : "Joined ") +
                       (tier ? *tier : std::string("a server subscription"));
    if (std::int64_t months = data.total_months_subscribed.value_or(0); months > 0) {
        text +=
            " and has been a subscriber for " + std::to_string(months) + (months == 1 ? " month" : " months");
    }
    return {text + "."};
}

// `withTopic` is joined to the content with nothing between, so it must carry its own trailing
// space or colon.
NotificationSentence stage(const model::Message& msg, std::string_view withTopic, std::string_view without) {
    if (const std::string* topic = nonEmpty(msg.content)) {
        return {std::string(withTopic) + *topic};
    }
    return {std::string(without)};
}

}  // namespace

bool isAutoModerationEmbed(const model::Embed& embed) {
    return embed.type == "auto_moderation_message";
}

std::string unsupportedTypeText(std::int64_t type) {
    return "Unsupported message type " + std::to_string(type);
}

std::optional<NotificationSentence> notificationSentence(const model::Message& msg) {
    switch (msg.type) {
        case 8:
            return boost(msg, 0);
        case 9:
        case 10:
        case 11:
            // Types 9 to 11 map to levels 1 to 3 by subtracting 8. Type 8 above is a boost that
            // reaches no level.
            return boost(msg, static_cast<int>(msg.type - 8));
        case 12:
            if (const std::string* channel = nonEmpty(msg.content)) {
                return NotificationSentence{"Added " + *channel + " to this channel."};
            }
            return NotificationSentence{"Followed a channel for its updates."};
        case 14:
            // A sentence built with false as its second value stands alone instead of following
            // the author's name.
            return NotificationSentence{
                "This server has been removed from Server Discovery because it no longer meets the "
                "requirements.",
                false};
        case 15:
            return NotificationSentence{
                "This server is eligible for Server Discovery again and has been relisted.", false};
        case 16:
            return NotificationSentence{"This server has failed Discovery activity requirements for 1 week.",
                                        false};
        case 17:
            return NotificationSentence{
                "This server has failed Discovery activity requirements for 3 weeks in a row.", false};
        case 22:
            return NotificationSentence{
                "Wondering who to invite? Start by inviting anyone who can help you build the server!",
                false};
        case 24:
            return autoModeration(msg);
        case 25:
            return subscription(msg);
        case 26:
            // Non-empty content becomes the whole sentence and does not follow the author.
            // Otherwise a fixed sentence is used that does follow the author.
            if (const std::string* content = nonEmpty(msg.content)) {
                return NotificationSentence{*content, false};
            }
            return NotificationSentence{"Offered an upgrade to the app's premium features."};
        case 27:
            return stage(msg, "Started the Stage ", "Started a Stage.");
        case 28:
            return stage(msg, "Ended the Stage ", "Ended a Stage.");
        case 29:
            return NotificationSentence{"Is now a speaker."};
        case 31:
            return stage(msg, "Changed the Stage topic: ", "Changed the Stage topic.");
        case 32:
            return NotificationSentence{"Upgraded an app to premium for this server."};
        case 36:
            if (const std::string* until = nonEmpty(msg.content)) {
                return NotificationSentence{"Paused invites and direct messages until " + *until + "."};
            }
            return NotificationSentence{"Paused invites and direct messages."};
        case 37:
            return NotificationSentence{"Resumed invites and direct messages."};
        case 38:
            return NotificationSentence{"Reported a raid in this server."};
        case 39:
            return NotificationSentence{"Reported that the raid alert was a false alarm."};
        case 44:
            // The generic purchase sentence is used both when there is no purchase record and when
            // the record's product name is absent or empty.
            if (msg.purchase_notification) {
                if (const std::string* product = nonEmpty(msg.purchase_notification->product_name)) {
                    return NotificationSentence{"Purchased " + *product + "."};
                }
            }
            return NotificationSentence{"Made a purchase in the server shop."};
        // Any type not listed, such as 13 or 0, yields nullopt.
        default:
            return std::nullopt;
    }
}

}  // namespace sw::render
