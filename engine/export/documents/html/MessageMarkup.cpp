/*
 * Builds the HTML of an ordinary chat message as two columns. The aside holds the avatar at the
 * start of a group, or a short time for the messages that follow it. The primary column holds the
 * reply line and the header, then the formatted text, then the sections the other write functions
 * add in a fixed order. authorNickname and authorAvatar both go through authorMember, so a member
 * read by the export is preferred over the one the message carries. Values from message data enter
 * the markup through appendSafeHtml's {} placeholders, while fixed markup is appended directly to
 * the caller's string.
 */
#include <cmath>

#include "engine/discord/CdnAddresses.h"
#include "engine/export/documents/PlainContent.h"
#include "engine/export/documents/html/HtmlMarkup.h"
#include "engine/export/media/AssetLocalizer.h"
#include "engine/model/TextCut.h"
#include "engine/render/markdown/EmojiImageUrl.h"
#include "engine/render/markdown/FormatMarkdown.h"
#include "engine/render/markdown/MentionResolvers.h"
#include "engine/render/message/CommandInteraction.h"
#include "engine/render/message/ComponentText.h"
#include "engine/render/message/FallbackContent.h"
#include "engine/render/message/NumberFormat.h"

namespace sw::exporter::html {

namespace {

// Reply previews show this many characters of the original.
constexpr std::size_t REPLY_PREVIEW_LENGTH = 80;

// Returns a reference, so an empty or missing text maps to the static none, which outlives every
// call; callers can then chain value_or, and "" falls through to the next choice.
const std::optional<std::string>& nonEmpty(const std::optional<std::string>& text) {
    static const std::optional<std::string> none;
    return text && !text->empty() ? text : none;
}

// An export without a guild passes no guild id, so the avatar lookup cannot pick a guild-specific
// avatar.
std::optional<std::string> guildIdOf(const ExportContext& context) {
    return context.guild ? std::optional<std::string>(context.guild->id) : std::nullopt;
}

// Only a snowflake may go into the inline script of a reply link.
bool isSnowflakeText(std::string_view id) {
    // Digits only and at most 20 of them, so the id cannot end the quoted argument of the onclick
    // handler; "" and "12a" both fail.
    return !id.empty() && id.size() <= 20 && id.find_first_not_of("0123456789") == std::string_view::npos;
}

// Picks one of three lines: a preview of a loaded replied-to message, "used /name" for a command
// interaction, or a deleted notice; all three sit inside one chatlog__reply div.
void writeReplyLine(std::string& out, const ExportContext& context, const model::Message& message) {
    out += "<div class=\"chatlog__reply\">";
    // Both the reference and the loaded message are needed; referenced_message is dereferenced
    // twice because it wraps the message in two layers.
    if (message.message_reference && message.referenced_message) {
        const model::Message& replied = **message.referenced_message;
        appendSafeHtml(out, R"~(<img class="chatlog__reply-avatar" src="{}" alt="Avatar" loading="lazy">)~",
                       authorAvatar(context, replied));
        std::string name = authorNickname(context, replied);
        appendSafeHtml(out, R"~(<div class="chatlog__reply-author" title="{}" dir="auto">{}</div>)~", name,
                       name);
        out += "<div class=\"chatlog__reply-content\">";
        // An id that fails the check still gets the preview, only without the click handler that
        // scrolls to it.
        if (isSnowflakeText(replied.id)) {
            appendSafeHtml(out,
                           R"~(<span class="chatlog__reply-link" onclick="scrollToMessage(event, '{}')">)~",
                           replied.id);
        } else {
            out += "<span class=\"chatlog__reply-link\">";
        }
        if (nonEmpty(replied.content)) {
            // The cut counts UTF-16 units, so a character outside the basic plane uses two of the
            // 80; when the text was shortened, "..." is added before formatting.
            model::CutText cut = model::cutToUtf16Units(*replied.content, REPLY_PREVIEW_LENGTH);
            std::string preview(cut.text);
            if (cut.wasCut) {
                preview += "...";
            }
            // Mentions in the preview are resolved against the replied-to message's own assets,
            // not those of the reply.
            out += render::formatMarkdown(preview, context.locale,
                                          render::buildMentionResolvers(context.mentions, &replied.assets));
        } else {
            // A reply to a message with no text, such as one with only an attachment, shows this
            // hint instead.
            out += "<em>Click to see attachment</em>";
        }
        out += "</span>";
        if (replied.edited_timestamp) {
            appendSafeHtml(out,
                           R"~(<span class="chatlog__reply-edited-timestamp" title="{}">(edited)</span>)~",
                           context.formatLocalTime(*replied.edited_timestamp));
        }
        out += "</div>";
    } else if (std::optional<model::Interaction> interaction = render::commandInteraction(message)) {
        // With no user on the interaction, an empty User keeps the avatar and name lookups working
        // and ends at the defaults.
        const model::User user = interaction->user.value_or(model::User{});
        // Only the user's own avatar is tried here, with no guild or member avatar, before falling
        // back to the default avatar built from id and discriminator.
        std::string avatar =
            discord::getUserAvatarUrl(context.endpoints, user.id, user.avatar, std::nullopt, std::nullopt)
                .value_or(
                    discord::getDocumentDefaultAvatarUrl(context.endpoints, user.id, user.discriminator));
        // global_name first, then username, then "Unknown"; empty strings count as missing through
        // nonEmpty.
        std::string name = nonEmpty(user.global_name).value_or(nonEmpty(user.username).value_or("Unknown"));
        appendSafeHtml(out,
                       R"~(<img class="chatlog__reply-avatar" src="{}" alt="Avatar" loading="lazy">)~"
                       R"~(<div class="chatlog__reply-author" title="{}" dir="auto">{}</div>)~"
                       R"~(<div class="chatlog__reply-content">used /{}</div>)~",
                       assetUrl(message, avatar), name, name, interaction->name);
    } else {
        out +=
            "<div class=\"chatlog__reply-unknown\">Original message was deleted or could not be "
            "loaded.</div>";
    }
    out += "</div>";
}

// Names are isolated (dir="auto") so that a right-to-left name does not reorder the time after it.
void writeHeader(std::string& out, const ExportContext& context, const model::Message& message,
                 const std::string& fullTime) {
    // A copy with a default User lets the bot check run when the message has no author.
    const model::User author = message.author.value_or(model::User{});
    appendSafeHtml(
        out,
        R"~(<div class="chatlog__header"><span class="chatlog__author" title="{}" dir="auto">{}</span>)~",
        authorFullName(message, "Unknown"), authorNickname(context, message));
    if (author.bot.value_or(false)) {
        out += "<span class=\"chatlog__author-tag\">BOT</span>";
    }
    // The timestamp links to this message's own container anchor, and the full local time is both
    // its title and its text.
    appendSafeHtml(
        out,
        R"~(<span class="chatlog__timestamp" title="{}"><a href="#chatlog__message-container-{}">{}</a></span>)~"
        "</div>",
        fullTime, message.id, fullTime);
}

void writeContent(std::string& out, const ExportContext& context, const model::Message& message) {
    std::string markup;
    std::optional<std::string> text = nonEmpty(message.content);
    if (!text && !render::isLaidOutFromComponents(message)) {  // a layout shows its own text
        text = render::contentStandIn(message);
    }
    if (text) {
        render::RenderOptions options = render::buildMentionResolvers(context.mentions, &message.assets);
        markup = render::formatMarkdown(*text, context.locale, options);
    }
    // With no markup and no edit, nothing is written; an edited message with empty text still gets
    // the div holding only the edited marker.
    if (markup.empty() && !message.edited_timestamp) {
        return;
    }
    out += "<div class=\"chatlog__content chatlog__markdown\">";
    if (!markup.empty()) {
        out += "<span class=\"chatlog__markdown-preserve\">";
        out += markup;
        out += "</span>";
    }
    if (message.edited_timestamp) {
        appendSafeHtml(out, R"~(<span class="chatlog__edited-timestamp" title="{}">(edited)</span>)~",
                       context.formatLocalTime(*message.edited_timestamp));
    }
    out += "</div>";
}

// The member the export read for the author, else the one the message carries.
const model::Member* authorMember(const ExportContext& context, const model::Message& message) {
    // An author without an id passes an empty string; the message's own member is passed as the
    // fallback.
    return context.memberOf(message.author ? message.author->id : std::string(),
                            message.member ? &*message.member : nullptr);
}

}  // namespace

// Order of choice: the member nickname, then the user's global_name, then username, then
// "Unknown".
std::string authorNickname(const ExportContext& context, const model::Message& message) {
    if (const model::Member* member = authorMember(context, message);
        member != nullptr && nonEmpty(member->nick)) {
        return *member->nick;
    }
    if (message.author) {
        if (nonEmpty(message.author->global_name)) {
            return *message.author->global_name;
        }
        if (nonEmpty(message.author->username)) {
            return *message.author->username;
        }
    }
    return "Unknown";
}

std::string authorAvatar(const ExportContext& context, const model::Message& message) {
    const model::User author = message.author.value_or(model::User{});
    const model::Member* member = authorMember(context, message);
    // Passes the guild id and the member's avatar so a guild-specific avatar can be chosen;
    // otherwise the default avatar from id and discriminator is used.
    std::string avatar =
        discord::getUserAvatarUrl(context.endpoints, author.id, author.avatar, guildIdOf(context),
                                  member != nullptr ? member->avatar : std::nullopt)
            .value_or(
                discord::getDocumentDefaultAvatarUrl(context.endpoints, author.id, author.discriminator));
    return assetUrl(message, avatar);
}

std::string voteCount(const ExportContext& context, std::int64_t votes) {
    // The number is formatted for the locale with no decimals; 1 gives "1 vote", and 0 or 2 gives
    // "0 votes" or "2 votes".
    return render::formatNumberN0(static_cast<double>(votes), context.locale) +
           (votes == 1 ? " vote" : " votes");
}

void writeOrdinaryMessage(std::string& out, const ExportContext& context, const model::Message& message,
                          bool startsGroup) {
    // Type 19 or a command interaction counts as reply-like, which adds the reply symbol in the
    // aside and the reply line above the header.
    bool replyLike = message.type == 19 || render::commandInteraction(message).has_value();
    std::string fullTime = context.formatLocalTime(message.timestamp);

    out += "<div class=\"chatlog__message-aside\">";
    // The first message of a group shows the avatar; later ones show only the time of day, with
    // the full time as a tooltip.
    if (startsGroup) {
        if (replyLike) {
            out += "<div class=\"chatlog__reply-symbol\"></div>";
        }
        appendSafeHtml(out, R"~(<img class="chatlog__avatar" src="{}" alt="Avatar" loading="lazy">)~",
                       authorAvatar(context, message));
    } else {
        appendSafeHtml(out, R"~(<div class="chatlog__short-timestamp" title="{}">{}</div>)~", fullTime,
                       context.formatTimeOnly(message.timestamp));
    }
    out += "</div><div class=\"chatlog__message-primary\">";
    if (startsGroup) {
        if (replyLike) {
            writeReplyLine(out, context, message);
        }
        writeHeader(out, context, message, fullTime);
    }
    // These calls run in the order their sections appear on the page.
    writeContent(out, context, message);
    writeForwardedMessage(out, context, message);
    writeAttachments(out, message);
    writeEmbeds(out, context, message);
    writeStickers(out, context, message);
    writeReactions(out, context, message);
    writeButtons(out, context, message);
    writeInvites(out, context, message);
    writePoll(out, context, message);
    out += "</div>";
}

}  // namespace sw::exporter::html
