/*
 * Writes the stickers, reaction chips and invite cards of a message, each appending markup to one
 * output string. The three functions are independent: each reads only the message and the export
 * context. Each passes image addresses through assetUrl together with the message, and
 * writeStickers compares the result with the remote address to decide whether a playback script
 * goes with it.
 */
#include "engine/discord/CdnAddresses.h"
#include "engine/export/documents/MessageNames.h"
#include "engine/export/documents/html/HtmlMarkup.h"
#include "engine/export/media/AssetLocalizer.h"

namespace sw::exporter::html {

void writeStickers(std::string& out, const ExportContext& context, const model::Message& message) {
    for (const model::StickerItem& sticker : message.sticker_items) {
        // The remote address is kept so it can be compared with the address assetUrl returns.
        const std::string remote = discord::stickerUrl(context.endpoints, sticker.id, sticker.format_type);
        std::string source = assetUrl(message, remote);
        appendSafeHtml(out, R"~(<div class="chatlog__sticker" title="{}">)~", sticker.name);
        // Formats 1, 2 and 4 draw an image. Format 3 draws an empty div carrying its address in
        // data-source. An absent or other format leaves the titled sticker div empty.
        switch (sticker.format_type.value_or(0)) {
            case 1:
            case 2:
            case 4:
                appendSafeHtml(out, R"~(<img class="chatlog__sticker--media" src="{}" alt="Sticker">)~",
                               source);
                break;
            case 3:
                appendSafeHtml(out, R"~(<div class="chatlog__sticker--media" data-source="{}"></div>)~",
                               source);
                // A stored animation comes with the script that plays it from disk.
                if (source != remote) {
                    appendSafeHtml(out, R"~(<script src="{}.js"></script>)~", source);
                }
                break;
            default:
                break;
        }
        out += "</div>";
    }
}

void writeReactions(std::string& out, const ExportContext& context, const model::Message& message) {
    if (message.reactions.empty()) {
        return;
    }
    out += R"~(<div class="chatlog__reactions">)~";
    for (const model::Reaction& reaction : message.reactions) {
        const model::Emoji& emoji = reaction.emoji;
        // The title is the emoji's code and the alt text is its name. A missing count shows as 0.
        appendSafeHtml(
            out,
            R"~(<div class="chatlog__reaction" title="{}"><img class="chatlog__emoji chatlog__emoji--small" )~"
            R"~(alt="{}" src="{}" loading="lazy"><span class="chatlog__reaction-count">{}</span></div>)~",
            emojiCode(emoji), emoji.name, assetUrl(message, emojiImageUrl(context.endpoints, emoji)),
            reaction.count.value_or(0));
    }
    out += "</div>";
}

void writeInvites(std::string& out, const ExportContext& context, const model::Message& message) {
    if (!message.invites) {
        return;
    }
    for (const model::NormalizedInvite& invite : *message.invites) {
        // The group-DM title is used only when the channel is marked direct.
        bool direct = invite.channel && invite.channel->isDirect;
        // A non-empty channel icon wins over the guild's icon.
        std::string icon = invite.channel && !invite.channel->iconUrl.empty() ? invite.channel->iconUrl
                                                                              : invite.guild.iconUrl;
        std::string guildName = invite.guild.name.empty() ? "Unknown" : invite.guild.name;
        std::string channelName =
            invite.channel && !invite.channel->name.empty() ? invite.channel->name : "Unknown Channel";
        // The guild name links to the invite endpoint followed by "/@" and the invite code.
        appendSafeHtml(
            out,
            R"~(<div class="chatlog__embed"><div class="chatlog__embed-invite-container">)~"
            R"~(<div class="chatlog__embed-invite-title">{}</div><div class="chatlog__embed-invite">)~"
            R"~(<div class="chatlog__embed-invite-guild-icon-container"><img class="chatlog__embed-invite-guild-icon" )~"
            R"~(src="{}" alt="Guild icon" loading="lazy"></div><div class="chatlog__embed-invite-info">)~"
            R"~(<div class="chatlog__embed-invite-guild-name"><a href="{}/@{}">{}</a></div>)~"
            R"~(<div class="chatlog__embed-invite-channel-name"><svg class="chatlog__embed-invite-channel-icon">)~"
            R"~(<use href="#channel-icon"></use></svg><span> {}</span></div></div></div></div></div>)~",
            direct ? "Invite to join a group DM" : "Invite to join a server", assetUrl(message, icon),
            context.endpoints.invite, invite.code, guildName, channelName);
    }
}

}  // namespace sw::exporter::html
