/*
 * Flattens a model message into the FilterableMessage that filters read, keeping only ids and text
 * and turning absent content into an empty string. Author, mentions, reactions, embeds,
 * attachments and the poll are each copied field by field, and fullNameOf adds the "name#0042"
 * form beside plain names. The author's display name falls back from global name to server
 * nickname to username, while a mentioned user's falls back from global name to username only.
 */
#include "engine/export/filter/FilterableMessage.h"

namespace sw::exporter {

namespace {

bool isEmpty(const std::optional<std::string>& text) {
    return !text || text->empty();
}

// "name#0042" for accounts that still carry a discriminator, the bare name for the others.
std::optional<std::string> fullNameOf(const model::User& user) {
    // A missing username gives no full name; an absent, empty or "0" discriminator gives the bare
    // username, so names without a discriminator never end in "#0".
    if (!user.username || isEmpty(user.discriminator) || *user.discriminator == "0") {
        return user.username;
    }
    std::string discriminator = *user.discriminator;
    // Short discriminators are padded with leading zeros to four characters: "42" becomes "0042",
    // giving "name#0042"; longer ones are kept as they are.
    if (discriminator.size() < 4) {
        discriminator.insert(0, 4 - discriminator.size(), '0');
    }
    return *user.username + "#" + discriminator;
}

}  // namespace

FilterableMessage toFilterableMessage(const model::Message& message) {
    FilterableMessage out;
    out.content = message.content.value_or(std::string());
    if (const std::optional<model::User>& author = message.author) {
        std::optional<std::string> displayName = author->global_name;
        // Empty strings count as missing at each step, so a blank global name still falls through;
        // the nickname is read only when the message carries member data.
        if (isEmpty(displayName) && message.member) {
            displayName = message.member->nick;
        }
        if (isEmpty(displayName)) {
            displayName = author->username;
        }
        out.author = FilterableUser{author->id, author->username, displayName, fullNameOf(*author)};
    }
    for (const model::UserMention& user : message.mentions) {
        out.mentions.push_back(FilterableUser{user.id, user.username,
                                              isEmpty(user.global_name) ? user.username : user.global_name,
                                              fullNameOf(user)});
    }
    for (const model::Reaction& reaction : message.reactions) {
        // The emoji's name fills both name and code.
        out.reactions.push_back(
            FilterableReaction{reaction.emoji.id, reaction.emoji.name, reaction.emoji.name});
    }
    for (const model::Embed& embed : message.embeds) {
        // An embed without author or footer leaves those fields absent rather than empty.
        FilterableEmbed e{
            .title = embed.title,
            .authorName = embed.author ? embed.author->name : std::nullopt,
            .description = embed.description,
            .footerText = embed.footer ? embed.footer->text : std::nullopt,
            .fields = {},
        };
        for (const model::EmbedField& field : embed.fields) {
            e.fields.push_back(FilterableEmbedField{field.name, field.value});
        }
        out.embeds.push_back(std::move(e));
    }
    for (const model::Attachment& attachment : message.attachments) {
        out.attachments.push_back(FilterableAttachment{attachment.filename, attachment.content_type});
    }
    if (message.poll) {
        FilterablePoll poll;
        poll.question = message.poll->question ? message.poll->question->text : std::nullopt;
        for (const model::PollAnswer& answer : message.poll->answers) {
            // An answer without poll media keeps an absent slot, so answers stay in the model's
            // order and count.
            poll.answers.push_back(answer.poll_media ? answer.poll_media->text : std::nullopt);
        }
        out.poll = std::move(poll);
    }
    // A message whose pinned flag is absent counts as not pinned.
    out.isPinned = message.pinned.value_or(false);
    return out;
}

}  // namespace sw::exporter
