/*
 * Writes a forwarded message as plain text lines: a heading, the first snapshot's content and send
 * time, then attachment addresses, embeds and sticker addresses, each section closed by a blank
 * line. Lines collects the text, adding a newline after each entry, and take hands over the
 * buffer.
 */
#include "engine/render/message/ForwardedHeader.h"

#include "engine/discord/CdnAddresses.h"
#include "engine/render/message/NormalizeEmbeds.h"
#include "engine/render/message/ProcessUrl.h"

namespace sw::render {
namespace {

class Lines {
  public:
    void add(std::string_view line) {
        text_.append(line);
        text_ += '\n';
    }
    void addIfPresent(const std::optional<std::string>& line) {
        if (line && !line->empty()) {
            add(*line);
        }
    }
    // An address made safe to show; a neutralised script address shows as "#".
    void addAddress(const std::optional<std::string>& url) {
        if (url && !url->empty()) {
            add(*processUrl(url));
        }
    }
    // Moves the text out and leaves the buffer valid but unspecified, so call it once, at the end.
    std::string take() { return std::move(text_); }

  private:
    std::string text_;
};

void addEmbed(Lines& lines, const model::Embed& embed) {
    lines.add("{Embed}");
    if (embed.author) {
        lines.addIfPresent(embed.author->name);
    }
    lines.addIfPresent(embed.url);
    lines.addIfPresent(embed.title);
    lines.addIfPresent(embed.description);
    // Each field gives its name and its value on separate lines, leaving out empty or absent
    // parts.
    for (const auto& field : embed.fields) {
        lines.addIfPresent(field.name);
        lines.addIfPresent(field.value);
    }
    if (embed.thumbnail) {
        lines.addAddress(embed.thumbnail->url);
    }
    // When the embed carries a list of images, that list is used and the single image is ignored.
    if (!embed.images.empty()) {
        for (const auto& image : embed.images) {
            lines.addAddress(image.url);
        }
    } else if (embed.image) {
        lines.addAddress(embed.image->url);
    }
    if (embed.footer) {
        lines.addIfPresent(embed.footer->text);
    }
    lines.add("");
}

}  // namespace

std::string getMessageForwardedHeader(const model::Message& msg,
                                      const std::function<std::string(std::string_view)>& formatLocalTime,
                                      const discord::Endpoints& endpoints) {
    // Only the first snapshot is written; without one, or when it has no message, the header is
    // "".
    if (msg.message_snapshots.empty() || !msg.message_snapshots.front().message) {
        return "";
    }
    const model::Message& snapshot = **msg.message_snapshots.front().message;
    Lines lines;
    lines.add("{Forwarded Message}");
    lines.addIfPresent(snapshot.content);
    lines.add("Originally sent: " + formatLocalTime(snapshot.timestamp));
    if (!snapshot.attachments.empty()) {
        lines.add("{Attachments}");
        for (const auto& attachment : snapshot.attachments) {
            // Every attachment gets a line, an empty one when it has no address, so the number of
            // lines matches the number of attachments.
            lines.add(processUrl(attachment.url).value_or(""));
        }
        lines.add("");
    }
    for (const auto& embed : normalizeEmbeds(snapshot.embeds)) {
        addEmbed(lines, embed);
    }
    if (!snapshot.sticker_items.empty()) {
        lines.add("{Stickers}");
        for (const auto& sticker : snapshot.sticker_items) {
            lines.add(discord::stickerUrl(endpoints, sticker.id, sticker.format_type));
        }
        lines.add("");
    }
    lines.add("");
    return lines.take();
}

}  // namespace sw::render
