/*
 * Builds the JSON object for one message, and for one embed, by driving a JsonWriter through a
 * fixed run of key and value calls, so the order of calls here is the key order of the document.
 * writeMessageJson writes the message's plain fields, then hands off to helpers for the author and
 * mentions (user with guild roles), attachments, embeds, stickers, reactions, reference, command
 * interaction, inline emojis, the first forwarded snapshot and the poll. Dates go through the
 * context's UTC normalization. Only the author's avatar and the message's own attachment addresses
 * pass through assetUrl; forwarded attachments, embeds and mentions keep their addresses. Each
 * helper opens and closes its own object or array, so the writer's nesting stays balanced.
 */
#include "engine/export/documents/json/JsonMessage.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "engine/discord/CdnAddresses.h"
#include "engine/export/documents/MessageNames.h"
#include "engine/export/media/AssetLocalizer.h"
#include "engine/render/message/CommandInteraction.h"
#include "engine/render/message/FallbackContent.h"
#include "engine/render/message/InlineEmojis.h"
#include "engine/render/message/IsoDateFormat.h"
#include "engine/render/message/Kinds.h"
#include "engine/render/message/NormalizeEmbeds.h"
#include "engine/render/message/PollSummary.h"
#include "engine/render/message/ProcessUrl.h"

namespace sw::exporter {

namespace {

using model::Member;
using model::Message;
using model::Role;
using model::User;

// "#3498DB"; a colour of 0 is no colour.
std::optional<std::string> colourText(const std::optional<std::int64_t>& colour) {
    // An absent colour and a colour of 0 both give no text, so 0 is read as "no colour" and never
    // as black.
    if (!colour || *colour == 0) {
        return std::nullopt;
    }
    char text[8];
    // The mask keeps only the low 24 bits, so the text is always "#" plus six hex digits and fits
    // the 8-byte buffer with its terminator. Example: 3447003 is 0x3498DB and prints "#3498DB".
    std::snprintf(text, sizeof text, "#%06X", static_cast<unsigned>(*colour & 0xFFFFFF));
    return std::string(text);
}

// Empty text means no date, and callers write it as null or leave it out. Any other value is
// reformatted as ISO with an offset and forced milliseconds, following the context's UTC
// normalization setting.
std::optional<std::string> date(const ExportContext& context, std::string_view value) {
    if (value.empty()) {
        return std::nullopt;
    }
    return render::formatIsoWithOffsetAndForceMs(value, context.utcNormalization);
}

// Lets callers pass optional fields directly; an absent value takes the same path as an empty one.
std::optional<std::string> date(const ExportContext& context, const std::optional<std::string>& value) {
    return value ? date(context, std::string_view(*value)) : std::nullopt;
}

// Four digits; "0000" for none (and so for the new name scheme's "0").
std::string paddedDiscriminator(const std::optional<std::string>& discriminator) {
    return padDiscriminator(discriminator.value_or("0"));
}

// The member's roles that the guild knows, highest position first.
std::vector<const Role*> sortedRoles(const ExportContext& context, const Member* member) {
    // Role IDs that the roles map lacks are dropped, so a member's unknown roles appear neither in
    // "roles" nor in the colour choice.
    std::vector<const Role*> roles;
    const RolesMap* known = context.rolesMap();
    // With no member or no roles map the list is empty, so the user gets a null colour and
    // "roles": [].
    if (member == nullptr || known == nullptr) {
        return roles;
    }
    for (const std::string& id : member->roles) {
        auto found = known->find(id);
        if (found != known->end()) {
            roles.push_back(&found->second);
        }
    }
    // A role without a position sorts as 0. stable_sort keeps the member's own order among equal
    // positions. Example: positions 3, none, 5 become 5, 3, none.
    std::stable_sort(roles.begin(), roles.end(), [](const Role* a, const Role* b) {
        return a->position.value_or(0) > b->position.value_or(0);
    });
    return roles;
}

// The user with roles, for the author (`localizeFor` set: the avatar may be a downloaded copy)
// and for mentions.
void writeUserWithRoles(JsonWriter& json, const ExportContext& context, const User& user,
                        const Member* carried, const Message* localizeFor) {
    // context.memberOf picks the member, given the one carried with the message or mention, which
    // may be null.
    const Member* member = context.memberOf(user.id, carried);
    std::vector<const Role*> roles = sortedRoles(context, member);

    json.beginObject();
    json.member("id", user.id);
    json.memberIfPresent("name", user.username);
    json.member("discriminator", paddedDiscriminator(user.discriminator));
    // The nickname prefers the guild nickname, then the global name, then the username. If all
    // three are absent the key is left out.
    std::optional<std::string> nickname = member && member->nick ? member->nick : user.global_name;
    json.memberIfPresent("nickname", nickname ? nickname : user.username);
    std::optional<std::string> colour;
    // Roles are in descending position, so the first role with a non-zero colour wins; roles whose
    // colour is 0 or absent are passed over.
    for (const Role* role : roles) {
        if ((colour = colourText(role->color))) {
            break;
        }
    }
    json.memberOrNull("color", colour);
    json.key("isBot");
    json.boolean(user.bot.value_or(false));
    json.key("roles");
    json.beginArray();
    for (const Role* role : roles) {
        json.beginObject();
        json.member("id", role->id);
        json.memberIfPresent("name", role->name);
        json.memberOrNull("color", colourText(role->color));
        if (role->position) {
            json.key("position");
            json.number(*role->position);
        }
        json.endObject();
    }
    json.endArray();
    // The avatar address uses the user's avatar together with the member's guild avatar when there
    // is one. When the lookup gives nothing, the default avatar for the ID and discriminator is
    // used instead, so avatarUrl always has a value.
    std::string avatar =
        discord::getUserAvatarUrl(context.endpoints, user.id, user.avatar, context.guildIdForMembers(),
                                  member ? member->avatar : std::nullopt)
            .value_or(discord::getDocumentDefaultAvatarUrl(context.endpoints, user.id, user.discriminator));
    // Only the author call passes localizeFor, so only the author's avatar can be swapped for the
    // copy named by assetUrl.
    json.member("avatarUrl", localizeFor ? assetUrl(*localizeFor, avatar) : avatar);
    json.endObject();
}

void writeReactionUser(JsonWriter& json, const model::ReactionUser& user) {
    json.beginObject();
    json.member("id", user.id);
    json.member("name", user.name);
    json.member("discriminator", user.discriminator);
    json.member("nickname", user.nickname);
    json.memberOrNull("color", user.color);
    json.key("isBot");
    json.boolean(user.isBot);
    json.member("avatarUrl", user.avatarUrl);
    json.key("isBurst");
    json.boolean(user.isBurst);
    json.endObject();
}

// A command's user: no guild data, so no colour and no roles.
void writeInteractionUser(JsonWriter& json, const ExportContext& context, const User& user) {
    json.beginObject();
    json.member("id", user.id);
    json.memberIfPresent("name", user.username);
    json.member("discriminator", paddedDiscriminator(user.discriminator));
    json.memberIfPresent("nickname", user.global_name ? user.global_name : user.username);
    json.key("color");
    json.null();
    json.key("isBot");
    json.boolean(user.bot.value_or(false));
    json.key("roles");
    json.beginArray();
    json.endArray();
    // Unlike writeUserWithRoles there is no default-avatar fallback here, so a user without an
    // avatar gets avatarUrl null.
    json.memberOrNull("avatarUrl", discord::getUserAvatarUrl(context.endpoints, user.id, user.avatar,
                                                             std::nullopt, std::nullopt));
    json.endObject();
}

void writeAttachments(JsonWriter& json, const std::vector<model::Attachment>& attachments,
                      const Message* localizeFor) {
    json.beginArray();
    for (const model::Attachment& attachment : attachments) {
        json.beginObject();
        json.member("id", attachment.id);
        // The "url" key is written only when the attachment has a url. If processUrl then returns
        // nothing, the value is the empty string.
        if (attachment.url) {
            std::string url = render::processUrl(attachment.url).value_or("");
            // Forwarded snapshots pass nullptr, so their attachment addresses are never localized.
            json.member("url", localizeFor ? assetUrl(*localizeFor, url) : url);
        }
        json.memberIfPresent("fileName", attachment.filename);
        // The size key is left out entirely when unknown, instead of being written as null.
        if (attachment.size) {
            json.key("fileSizeBytes");
            json.number(*attachment.size);
        }
        json.endObject();
    }
    json.endArray();
}

std::string_view stickerFormat(std::optional<std::int64_t> formatType) {
    // An absent format type takes the default branch, as does any value not listed, and gives
    // "Unknown".
    switch (formatType.value_or(0)) {
        case 1:
            return "Png";
        case 2:
            return "Apng";
        case 3:
            return "Lottie";
        case 4:
            return "Gif";
        default:
            return "Unknown";
    }
}

void writeStickers(JsonWriter& json, const ExportContext& context,
                   const std::vector<model::StickerItem>& stickers) {
    json.beginArray();
    for (const model::StickerItem& sticker : stickers) {
        json.beginObject();
        json.member("id", sticker.id);
        json.memberIfPresent("name", sticker.name);
        json.member("format", stickerFormat(sticker.format_type));
        json.member("sourceUrl", discord::stickerUrl(context.endpoints, sticker.id, sticker.format_type));
        json.endObject();
    }
    json.endArray();
}

void writeInlineEmojis(JsonWriter& json, const ExportContext& context,
                       const std::optional<std::string>& text) {
    json.beginArray();
    for (const render::InlineEmoji& emoji :
         render::extractInlineEmojis(text.value_or(""), context.endpoints)) {
        json.beginObject();
        json.member("id", emoji.id);
        json.member("name", emoji.name);
        json.member("code", emoji.code);
        json.key("isAnimated");
        json.boolean(emoji.isAnimated);
        json.member("imageUrl", emoji.imageUrl);
        json.endObject();
    }
    json.endArray();
}

void writeEmoji(JsonWriter& json, const ExportContext& context, const model::Emoji& emoji) {
    // An emoji counts as custom only when it has a non-empty id. Any other emoji is written with
    // "id": "" and never null, so the key is always present.
    bool custom = emoji.id && !emoji.id->empty();
    json.beginObject();
    json.member("id", custom ? *emoji.id : std::string());
    json.memberIfPresent("name", emoji.name);
    json.member("code", emojiCode(emoji));
    json.key("isAnimated");
    json.boolean(emoji.animated.value_or(false));
    json.member("imageUrl", emojiImageUrl(context.endpoints, emoji));
    json.endObject();
}

void writeReactions(JsonWriter& json, const ExportContext& context,
                    const std::vector<model::Reaction>& reactions) {
    json.beginArray();
    for (const model::Reaction& reaction : reactions) {
        json.beginObject();
        json.key("emoji");
        writeEmoji(json, context, reaction.emoji);
        if (reaction.count) {
            json.key("count");
            json.number(*reaction.count);
        }
        json.key("users");
        json.beginArray();
        // Reactions without a users list still get "users": [].
        for (const model::ReactionUser& user : reaction.users.value_or(std::vector<model::ReactionUser>{})) {
            writeReactionUser(json, user);
        }
        json.endArray();
        json.endObject();
    }
    json.endArray();
}

void writeEmbedMedia(JsonWriter& json, const model::EmbedMedia& media) {
    json.beginObject();
    // The proxy address is preferred for "url", and "canonicalUrl" keeps the original url. When
    // neither address is present, "url" is null.
    json.memberOrNull("url", render::processUrl(media.proxy_url ? media.proxy_url : media.url));
    json.memberIfPresent("canonicalUrl", media.url);
    if (media.width) {
        json.key("width");
        json.number(*media.width);
    }
    if (media.height) {
        json.key("height");
        json.number(*media.height);
    }
    json.endObject();
}

void writeEmbeds(JsonWriter& json, const ExportContext& context, const std::vector<model::Embed>& embeds) {
    json.beginArray();
    // The embeds written are the ones render::normalizeEmbeds returns, not the raw list, and each
    // one takes the same layout as writeEmbedJson.
    for (const model::Embed& embed : render::normalizeEmbeds(embeds)) {
        writeEmbedJson(json, context, embed);
    }
    json.endArray();
}

void writeReference(JsonWriter& json, const model::MessageReference& reference) {
    json.beginObject();
    json.memberIfPresent("messageId", reference.message_id);
    json.memberIfPresent("channelId", reference.channel_id);
    json.memberIfPresent("guildId", reference.guild_id);
    // Only the FORWARD reference type is named "Forward"; every other value, absent included, is
    // written as "Default".
    json.member("type", reference.type == model::MessageReference::FORWARD ? "Forward" : "Default");
    json.endObject();
}

void writeForwardedMessage(JsonWriter& json, const ExportContext& context, const Message& snapshot) {
    json.beginObject();
    // A forwarded snapshot carries only dates, content, attachments, embeds and stickers. It has
    // no author, reactions or mentions, and its attachment addresses are not localized.
    json.memberOrNull("timestamp", date(context, std::string_view(snapshot.timestamp)));
    json.memberOrNull("timestampEdited", date(context, snapshot.edited_timestamp));
    json.member("content", snapshot.content.value_or(""));
    json.key("attachments");
    writeAttachments(json, snapshot.attachments, nullptr);
    json.key("embeds");
    writeEmbeds(json, context, snapshot.embeds);
    json.key("stickers");
    writeStickers(json, context, snapshot.sticker_items);
    json.endObject();
}

// The poll with its counted answers; counts are 0 before Discord has counted any.
void writePoll(JsonWriter& json, const ExportContext& context, const model::Poll& poll) {
    // Answers, votes, the total and the flags come from render::summarizePoll, while the expiry is
    // read from the raw poll.
    render::PollSummary summary = render::summarizePoll(poll);
    json.beginObject();
    json.member("question", summary.question);
    json.key("answers");
    json.beginArray();
    for (const render::PollAnswerSummary& answer : summary.answers) {
        json.beginObject();
        // An answer with no id leaves the key out. An answer with no emoji writes "emoji": null,
        // so that key is always present.
        if (answer.id) {
            json.key("id");
            json.number(*answer.id);
        }
        json.member("text", answer.text);
        json.key("emoji");
        if (answer.emoji) {
            writeEmoji(json, context, *answer.emoji);
        } else {
            json.null();
        }
        json.key("voteCount");
        json.number(answer.votes);
        json.key("isWinner");
        json.boolean(answer.winning);
        json.endObject();
    }
    json.endArray();
    json.key("totalVoteCount");
    json.number(summary.totalVotes);
    json.memberOrNull("expiry", date(context, poll.expiry));
    json.key("allowsMultiselect");
    json.boolean(summary.allowsMultiselect);
    json.key("isFinalized");
    json.boolean(summary.isFinalized);
    json.endObject();
}

}  // namespace

// Title and description fall back to "", while url and timestamp are written as null. The colour
// key is left out when it is absent or 0.
void writeEmbedJson(JsonWriter& json, const ExportContext& context, const model::Embed& embed) {
    json.beginObject();
    json.member("title", embed.title.value_or(""));
    json.memberOrNull("url", render::processUrl(embed.url));
    json.memberOrNull("timestamp", date(context, embed.timestamp));
    json.member("description", embed.description.value_or(""));
    json.memberIfPresent("color", colourText(embed.color));
    if (embed.author) {
        json.key("author");
        json.beginObject();
        json.memberIfPresent("name", embed.author->name);
        json.memberOrNull("url", render::processUrl(embed.author->url));
        // The icon prefers the proxy address, and iconCanonicalUrl keeps the original. Either key
        // is left out when processUrl gives nothing.
        json.memberIfPresent("iconUrl",
                             render::processUrl(embed.author->proxy_icon_url ? embed.author->proxy_icon_url
                                                                             : embed.author->icon_url));
        json.memberIfPresent("iconCanonicalUrl", render::processUrl(embed.author->icon_url));
        json.endObject();
    }
    // Each pair holds a pointer to one of the embed's optional media fields. The key is written
    // only when that optional has a value.
    for (auto [name, media] : {std::pair{"thumbnail", &embed.thumbnail}, std::pair{"image", &embed.image},
                               std::pair{"video", &embed.video}}) {
        if (*media) {
            json.key(name);
            writeEmbedMedia(json, **media);
        }
    }
    if (embed.footer) {
        json.key("footer");
        json.beginObject();
        json.memberIfPresent("text", embed.footer->text);
        json.memberIfPresent("iconUrl",
                             render::processUrl(embed.footer->proxy_icon_url ? embed.footer->proxy_icon_url
                                                                             : embed.footer->icon_url));
        json.memberIfPresent("iconCanonicalUrl", render::processUrl(embed.footer->icon_url));
        json.endObject();
    }
    json.key("images");
    json.beginArray();
    // When the images list is empty, the single image fills the array, so a lone image shows both
    // under "image" and as the only entry of "images".
    if (!embed.images.empty()) {
        for (const model::EmbedMedia& image : embed.images) {
            writeEmbedMedia(json, image);
        }
    } else if (embed.image) {
        writeEmbedMedia(json, *embed.image);
    }
    json.endArray();
    json.key("fields");
    json.beginArray();
    for (const model::EmbedField& field : embed.fields) {
        json.beginObject();
        json.memberIfPresent("name", field.name);
        json.memberIfPresent("value", field.value);
        json.key("isInline");
        json.boolean(field.inline_.value_or(false));
        json.endObject();
    }
    json.endArray();
    json.key("inlineEmojis");
    // Inline emojis for an embed come from its description only, not from the title or fields.
    writeInlineEmojis(json, context, embed.description);
    json.endObject();
}

void writeMessageJson(JsonWriter& json, const ExportContext& context, const Message& message) {
    json.beginObject();
    json.member("id", message.id);
    json.member("type", render::messageKindName(message.type));
    json.memberOrNull("timestamp", date(context, std::string_view(message.timestamp)));
    json.memberOrNull("timestampEdited", date(context, message.edited_timestamp));
    // This is null unless the message has a call that has ended.
    json.memberOrNull("callEndedTimestamp",
                      date(context, message.call ? message.call->ended_timestamp : std::nullopt));
    json.key("isPinned");
    json.boolean(message.pinned.value_or(false));
    // System notifications read in the computer's own locale, as the plain-text formats do.
    json.member("content", render::isSystemNotification(message.type)
                               ? render::getFallbackContent(message, "", context.endpoints)
                               : render::contentStandIn(message).value_or(message.content.value_or("")));
    json.key("author");
    // An absent author is written from a default-constructed User, so the author object is always
    // present.
    writeUserWithRoles(json, context, message.author.value_or(User{}),
                       message.member ? &*message.member : nullptr, &message);
    json.key("attachments");
    writeAttachments(json, message.attachments, &message);
    json.key("embeds");
    writeEmbeds(json, context, message.embeds);
    json.key("stickers");
    writeStickers(json, context, message.sticker_items);
    json.key("reactions");
    writeReactions(json, context, message.reactions);
    json.key("mentions");
    json.beginArray();
    for (const model::UserMention& mention : message.mentions) {
        // Mentions pass no message to localize for, so their avatars keep their remote addresses.
        writeUserWithRoles(json, context, mention, mention.member ? &*mention.member : nullptr, nullptr);
    }
    json.endArray();
    if (message.message_reference) {
        json.key("reference");
        writeReference(json, *message.message_reference);
    }
    // The interaction object appears only when render::commandInteraction returns one for this
    // message. Its user object is left out when it has no user.
    if (std::optional<model::Interaction> interaction = render::commandInteraction(message)) {
        json.key("interaction");
        json.beginObject();
        json.memberIfPresent("id", interaction->id);
        json.memberIfPresent("name", interaction->name);
        if (interaction->user) {
            json.key("user");
            writeInteractionUser(json, context, *interaction->user);
        }
        json.endObject();
    }
    json.key("inlineEmojis");
    writeInlineEmojis(json, context, message.content);
    // Only the first snapshot is written, and only when it carries a message; any further
    // snapshots are ignored.
    if (!message.message_snapshots.empty() && message.message_snapshots.front().message) {
        json.key("forwardedMessage");
        writeForwardedMessage(json, context, **message.message_snapshots.front().message);
    }
    if (message.poll) {
        json.key("poll");
        writePoll(json, context, *message.poll);
    }
    json.endObject();
}

}  // namespace sw::exporter
