/*
 * Collects every media address a message shows and records, in message.assets, the local file each
 * one resolved to. A Sweep walks one message: author and command-user avatars, attachments,
 * stickers, embed images, reaction, inline, poll and component emoji, and invite icons. Each is
 * passed once to context.resolveAssetUrl. localizeMessageAssets runs the sweep on a message and
 * then recurses into its replied-to message and forwarded snapshots. Renderers later read the
 * mapping through assetUrl, and convertMessageAssets can rewrite every stored answer afterwards.
 */
#include "engine/export/media/AssetLocalizer.h"

#include "engine/discord/CdnAddresses.h"
#include "engine/export/media/AssetAddress.h"
#include "engine/export/paths/ReservedFileNames.h"
#include "engine/render/markdown/EmojiImageUrl.h"
#include "engine/render/message/CommandInteraction.h"
#include "engine/render/message/InlineEmojis.h"
#include "engine/render/message/PollResult.h"
#include "engine/text/JsWhitespace.h"

namespace sw::exporter {

namespace {

// Layouts nest a few levels; the reader bounds them deeper than Discord does.
constexpr int MAX_COMPONENT_DEPTH = 8;

// A custom emoji id takes precedence over the name; an emoji with neither gives nothing, which add
// ignores.
std::optional<std::string> emojiUrl(const model::Emoji& emoji, const discord::Endpoints& endpoints) {
    if (emoji.id && !emoji.id->empty()) {
        return discord::customEmojiUrl(endpoints, *emoji.id, emoji.animated.value_or(false));
    }
    if (emoji.name && !emoji.name->empty()) {
        return render::getTwemojiUrl(*emoji.name);
    }
    return std::nullopt;
}

class Sweep {
  public:
    // Holds references only, so the message and context must outlive run.
    Sweep(model::Message& message, const ExportContext& context) : message_(message), context_(context) {}

    void run() {
        const discord::Endpoints& endpoints = context_.endpoints;
        if (message_.author) {
            const model::User& author = *message_.author;
            const std::optional<std::string> guildId =
                context_.guild ? std::optional(context_.guild->id) : std::nullopt;
            const model::Member* member =
                context_.memberOf(author.id, message_.member ? &*message_.member : nullptr);
            const std::optional<std::string> guildAvatar =
                member != nullptr ? member->avatar : std::optional<std::string>();
            // Both the profile avatar and the default avatar are collected, so the document can
            // fall back to the default one locally.
            add(discord::getUserAvatarUrl(endpoints, author.id, author.avatar, guildId, guildAvatar,
                                          author.discriminator));
            add(discord::getDocumentDefaultAvatarUrl(endpoints, author.id, author.discriminator));
        }
        // The reply line of a slash command shows who used it.
        if (const std::optional<model::Interaction> interaction = render::commandInteraction(message_);
            interaction && interaction->user) {
            const model::User& user = *interaction->user;
            add(discord::getUserAvatarUrl(endpoints, user.id, user.avatar, std::nullopt, std::nullopt,
                                          user.discriminator));
            add(discord::getDocumentDefaultAvatarUrl(endpoints, user.id, user.discriminator));
        }
        for (const model::Attachment& attachment : message_.attachments) {
            // A negative size is not passed on, so the download then runs without a declared size.
            add(attachment.url, attachment.size && *attachment.size >= 0
                                    ? std::optional(static_cast<std::uint64_t>(*attachment.size))
                                    : std::nullopt);
        }
        for (const model::StickerItem& sticker : message_.sticker_items) {
            add(discord::stickerUrl(endpoints, sticker.id, sticker.format_type));
        }
        // An embed's own addresses lead to whatever site a message names: only Discord's copies
        // (the proxy_ fields) are fetched, the originals stay links.
        for (const model::Embed& embed : message_.embeds) {
            if (embed.author) {
                addDiscordMedia(embed.author->icon_url);
                addDiscordMedia(embed.author->proxy_icon_url);
            }
            if (embed.footer) {
                addDiscordMedia(embed.footer->icon_url);
                addDiscordMedia(embed.footer->proxy_icon_url);
            }
            for (const std::optional<model::EmbedMedia>* media :
                 {&embed.image, &embed.thumbnail, &embed.video}) {
                if (*media) {
                    addDiscordMedia((*media)->url);
                    addDiscordMedia((*media)->proxy_url);
                }
            }
        }
        for (const model::Reaction& reaction : message_.reactions) {
            add(emojiUrl(reaction.emoji, endpoints));
        }
        addInlineEmojis(message_.content);
        for (const model::Embed& embed : message_.embeds) {
            addInlineEmojis(embed.title);
            addInlineEmojis(embed.description);
            for (const model::EmbedField& field : embed.fields) {
                addInlineEmojis(field.name);
                addInlineEmojis(field.value);
            }
        }
        if (message_.poll) {
            for (const model::PollAnswer& answer : message_.poll->answers) {
                // Answers without an emoji name are skipped.
                if (answer.poll_media && answer.poll_media->emoji && answer.poll_media->emoji->name) {
                    add(emojiUrl(*answer.poll_media->emoji, endpoints));
                }
            }
        }
        for (const model::Embed& embed : message_.embeds) {
            const std::optional<render::PollResultProjection> result =
                render::getPollResultProjection(embed, endpoints);
            if (result && result->winningAnswerEmoji && !text::isJsBlank(result->winningAnswerEmoji->name)) {
                add(result->winningAnswerEmoji->imageUrl);
            }
        }
        // Invites read by the lookups show their guild's or group's icon.
        if (message_.invites) {
            for (const model::NormalizedInvite& invite : *message_.invites) {
                // A group channel's own icon is preferred; otherwise the guild's icon is used.
                add(invite.channel && !invite.channel->iconUrl.empty() ? invite.channel->iconUrl
                                                                       : invite.guild.iconUrl);
            }
        }
        // Top-level components count as depth 1.
        addComponents(message_.components, 1);
    }

  private:
    // The emoji a markdown text shows as pictures.
    void addInlineEmojis(const std::optional<std::string>& text) {
        if (text) {
            for (const render::InlineEmoji& emoji : render::extractInlineEmojis(*text, context_.endpoints)) {
                add(emoji.imageUrl);
            }
        }
    }

    // Button and menu emoji, and the pictures of layouts (Discord's copies only, as for embeds;
    // files of the message are attachments already).
    void addComponents(const std::vector<model::Component>& components, int depth) {
        // Components deeper than 8 levels, and everything under them, are not collected.
        if (depth > MAX_COMPONENT_DEPTH) {
            return;
        }
        for (const model::Component& component : components) {
            if (component.emoji && component.emoji->name) {
                add(emojiUrl(*component.emoji, context_.endpoints));
            }
            addUnfurledMedia(component.media);
            for (const model::GalleryItem& item : component.items) {
                addUnfurledMedia(item.media);
            }
            // Nested components and accessories are collected through the same recursion, one
            // level deeper.
            addComponents(component.components, depth + 1);
            addComponents(component.accessory, depth + 1);
        }
    }

    void addUnfurledMedia(const std::optional<model::UnfurledMedia>& media) {
        if (media) {
            addDiscordMedia(media->url);
            addDiscordMedia(media->proxy_url);
        }
    }

    void addDiscordMedia(const std::optional<std::string>& url) {
        // Only addresses on the CDN or the media proxy are stored; other embed and layout
        // addresses stay links.
        if (url && isDiscordMediaAddress(*url, context_.endpoints)) {
            add(url);
        }
    }

    void add(const std::optional<std::string>& url,
             std::optional<std::uint64_t> declaredSize = std::nullopt) {
        // An address already in the map is not resolved again, so each address is resolved once
        // per message.
        if (!url || url->empty() || message_.assets.contains(*url)) {
            return;
        }
        // resolveAssetUrl returns the remote address itself when storing fails, so that is what
        // gets recorded.
        const std::string local = context_.resolveAssetUrl(*url, declaredSize);
        message_.assets.emplace(*url, local);
    }

    model::Message& message_;
    const ExportContext& context_;
};

}  // namespace

void localizeMessageAssets(model::Message& message, const ExportContext& context) {
    // Without a resolver, no message gets an asset map, and assetUrl then returns addresses
    // unchanged.
    if (!context.resolveAssetUrl) {
        return;
    }
    Sweep(message, context).run();
    // Quoted and forwarded messages keep their own maps, since they are rendered from their own
    // message objects.
    if (message.referenced_message) {
        localizeMessageAssets(**message.referenced_message, context);
    }
    for (model::MessageSnapshot& snapshot : message.message_snapshots) {
        if (snapshot.message) {
            localizeMessageAssets(**snapshot.message, context);
        }
    }
}

void convertMessageAssets(model::Message& message, const AssetTextConverter& convert) {
    for (auto& [url, answer] : message.assets) {
        // Only the stored answers change; the keys stay the original addresses.
        answer = convert(url, answer);
    }
    if (message.referenced_message) {
        convertMessageAssets(**message.referenced_message, convert);
    }
    for (model::MessageSnapshot& snapshot : message.message_snapshots) {
        if (snapshot.message) {
            convertMessageAssets(**snapshot.message, convert);
        }
    }
}

std::string assetUrl(const model::Message& message, std::string_view url) {
    if (url.empty()) {
        return {};
    }
    auto found = message.assets.find(std::string(url));
    // A missing entry or an empty answer falls back to the original address.
    return found != message.assets.end() && !found->second.empty() ? found->second : std::string(url);
}

std::string resolveAssetsDirPath(std::string_view explicitDir, std::string_view outputFilePath,
                                 char separator) {
    // An explicit folder is used only when something remains after trimming; otherwise the folder
    // is the output file's path plus MEDIA_FOLDER_SUFFIX, ending in the separator.
    const std::string_view trimmed = text::trimJsWhitespace(explicitDir);
    if (!trimmed.empty()) {
        return std::string(trimmed);
    }
    return std::string(outputFilePath) + std::string(MEDIA_FOLDER_SUFFIX) + separator;
}

}  // namespace sw::exporter
