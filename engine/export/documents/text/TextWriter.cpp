/*
 * Writes the plain-text document. preamble writes a header block between rule lines, each message
 * then gets a header line, its content, a forwarded header and sections for attachments, embeds,
 * stickers, poll and reactions (each only when present), and postamble writes the message count.
 * The mention resolvers are built from context.mentions on the first message and kept in
 * mentionOptions_ for every later message and embed, so message must run before writeEmbed. After
 * that first build, the writer keeps using those resolvers even if a later context has different
 * mentions.
 */
#include "engine/export/documents/text/TextWriter.h"

#include <optional>

#include "engine/discord/CdnAddresses.h"
#include "engine/export/documents/PlainContent.h"
#include "engine/export/media/AssetLocalizer.h"
#include "engine/render/markdown/FormatMarkdown.h"
#include "engine/render/markdown/MentionResolvers.h"
#include "engine/render/message/ForwardedHeader.h"
#include "engine/render/message/NormalizeEmbeds.h"
#include "engine/render/message/NotificationSentence.h"
#include "engine/render/message/NumberFormat.h"
#include "engine/render/message/ProcessUrl.h"

namespace sw::exporter {

namespace {

constexpr std::string_view RULE = "==============================================================\n";

void lineIfPresent(DocumentOutput& out, const std::optional<std::string>& value) {
    if (value && !value->empty()) {
        out << *value << "\n";
    }
}

// Media without an original url gives no line, even when it has a proxy address. Otherwise the
// proxy address is preferred.
std::optional<std::string> mediaAddress(const std::optional<model::EmbedMedia>& media) {
    if (!media || !media->url) {
        return std::nullopt;
    }
    return render::processUrl(media->proxy_url ? media->proxy_url : media->url);
}

// Every '-' in the bound becomes '/' before formatLocalTime reads it. Example: "a-b-c" becomes
// "a/b/c".
std::string boundText(std::string_view bound) {
    std::string text(bound);
    for (char& c : text) {
        if (c == '-') {
            c = '/';
        }
    }
    return text;
}

class TextWriter final : public DocumentWriter {
  public:
    void preamble(const ExportContext& context, DocumentOutput& out) override {
        out << RULE;
        // Without a guild, the name is discord::DM_GUILD_NAME.
        out << "Guild: " << (context.guild ? context.guild->name : discord::DM_GUILD_NAME) << "\n";
        out << "Channel: ";
        // The category prefix appears only for a channel with a parent. A missing category name
        // prints "Unknown".
        if (context.channel.parent_id) {
            out << context.channel.categoryName.value_or("Unknown") << " / ";
        }
        out << context.channel.name.value_or("") << "\n";
        if (context.channel.topic && !context.channel.topic->empty()) {
            out << "Topic: " << *context.channel.topic << "\n";
        }
        if (!context.after.empty()) {
            out << "After: " << context.formatLocalTime(boundText(context.after)) << "\n";
        }
        if (!context.before.empty()) {
            out << "Before: " << context.formatLocalTime(boundText(context.before)) << "\n";
        }
        out << RULE << "\n";
    }

    void message(const ExportContext& context, const model::Message& message, DocumentOutput& out) override {
        if (!mentionOptions_) {
            mentionOptions_ = render::buildMentionResolvers(context.mentions);
        }
        out << "[" << context.formatLocalTime(message.timestamp) << "] "
            << authorFullName(message, "Unknown");
        if (message.pinned.value_or(false)) {
            out << " (pinned)";
        }
        out << "\n" << plainMessageContent(message, context, *mentionOptions_) << "\n\n";
        out << render::getMessageForwardedHeader(
            message, [&context](std::string_view value) { return context.formatLocalTime(value); },
            context.endpoints);
        if (!message.attachments.empty()) {
            out << "{Attachments}\n";
            for (const model::Attachment& attachment : message.attachments) {
                // Attachment addresses go through assetUrl. A url that processUrl rejects is
                // passed on as "".
                out << assetUrl(message, render::processUrl(attachment.url).value_or("")) << "\n";
            }
            out << "\n";
        }
        for (const model::Embed& embed : render::normalizeEmbeds(message.embeds)) {
            if (!render::isAutoModerationEmbed(embed)) {  // its details are in the sentence
                writeEmbed(context, embed, out);
            }
        }
        if (!message.sticker_items.empty()) {
            out << "{Stickers}\n";
            for (const model::StickerItem& sticker : message.sticker_items) {
                out << discord::stickerUrl(context.endpoints, sticker.id, sticker.format_type) << "\n";
            }
            out << "\n";
        }
        if (message.poll) {
            out << "{Poll}\n" << pollText(message, context) << "\n";
        }
        if (!message.reactions.empty()) {
            out << "{Reactions}\n";
            bool first = true;
            for (const model::Reaction& reaction : message.reactions) {
                // All reactions share one line, separated by spaces, and a count appears only when
                // it is above 1. Example: counts 1 and 3 give "a b (3)".
                out << (first ? "" : " ") << reactionName(reaction);
                const std::int64_t count = reaction.count.value_or(0);
                if (count > 1) {
                    out << " (" << std::to_string(count) << ")";
                }
                first = false;
            }
            out << "\n";
        }
        out << "\n";
    }

    void postamble(const ExportContext& context, std::uint64_t messageCount, DocumentOutput& out) override {
        // The count is printed with the locale's digit grouping by formatNumberN0, after
        // conversion to double.
        out << RULE << "Exported "
            << render::formatNumberN0(static_cast<double>(messageCount), context.locale) << " message(s)\n"
            << RULE;
    }

  private:
    void writeEmbed(const ExportContext& context, const model::Embed& embed, DocumentOutput& out) const {
        // An embed's markdown resolves its mentions as the message text does.
        const auto markdownLine = [&](const std::optional<std::string>& value) {
            if (value && !value->empty()) {
                // Markdown is formatted only when context.formatMarkdown is set. Author, url,
                // media and footer lines are always written verbatim.
                out << (context.formatMarkdown
                            ? render::formatMarkdownPlainText(*value, context.locale, *mentionOptions_)
                            : *value)
                    << "\n";
            }
        };
        out << "{Embed}\n";
        if (embed.author) {
            lineIfPresent(out, embed.author->name);
        }
        lineIfPresent(out, embed.url);
        markdownLine(embed.title);
        markdownLine(embed.description);
        for (const model::EmbedField& field : embed.fields) {
            markdownLine(field.name);
            markdownLine(field.value);
        }
        lineIfPresent(out, mediaAddress(embed.thumbnail));
        // The images list is used first, and the single image only when the list is empty, so an
        // image is never printed twice.
        if (!embed.images.empty()) {
            for (const model::EmbedMedia& image : embed.images) {
                lineIfPresent(out, mediaAddress(image));
            }
        } else {
            lineIfPresent(out, mediaAddress(embed.image));
        }
        if (embed.footer) {
            lineIfPresent(out, embed.footer->text);
        }
        out << "\n";
    }

    std::optional<render::RenderOptions> mentionOptions_;
};

}  // namespace

std::unique_ptr<DocumentWriter> createTextWriter() {
    return std::make_unique<TextWriter>();
}

}  // namespace sw::exporter
