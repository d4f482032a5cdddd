/*
 * Renders a message's attachments and its forwarded message as HTML for the chat page, appending
 * to a string. writeAttachments wraps each shown attachment in a plain box or a spoiler box. Both
 * it and writeForwardedMessage call writeAttachmentBody, which picks an image, video, audio or
 * generic file element by the attachment's kind. Values are inserted through appendSafeHtml's
 * placeholders. Each URL is first processed, then passed through assetUrl together with the
 * message that holds the attachment.
 */
#include "engine/export/documents/html/HtmlMarkup.h"
#include "engine/export/media/AssetLocalizer.h"
#include "engine/render/markdown/FormatMarkdown.h"
#include "engine/render/markdown/MentionResolvers.h"
#include "engine/render/message/AttachmentKinds.h"
#include "engine/render/message/ComponentText.h"
#include "engine/render/message/NumberFormat.h"
#include "engine/render/message/ProcessUrl.h"

namespace sw::exporter::html {

namespace {

// Selects the media element's class, so attachments inside a forward are styled apart from a
// message's own.
enum class AttachmentPlace { Message, Forward };

// An empty description counts as none, so the fallback text is used.
std::string altOr(const std::optional<std::string>& description, std::string_view fallback) {
    return description && !description->empty() ? *description : std::string(fallback);
}

// The media element of one attachment (or the generic file box). In a forwarded message the
// media carry their own class.
void writeAttachmentBody(std::string& out, const model::Attachment& attachment, const std::string& url,
                         AttachmentPlace place) {
    // A missing name becomes "", and a missing size is formatted as 0.
    std::string name = attachment.filename.value_or("");
    std::string size = render::formatFileSize(static_cast<double>(attachment.size.value_or(0)));
    std::string_view mediaClass =
        place == AttachmentPlace::Forward ? "chatlog__forwarded-attachment" : "chatlog__attachment-media";
    // Any kind other than image, video or audio gets the generic box, with a linked name and the
    // size.
    const render::AttachmentKind kind = render::attachmentKind(attachment);
    if (kind == render::AttachmentKind::Image) {
        appendSafeHtml(
            out,
            R"~(<a href="{}"><img class="{}" src="{}" alt="{}" title="Image: {} ({})" loading="lazy"></a>)~",
            url, mediaClass, url, altOr(attachment.description, "Image attachment"), name, size);
    } else if (kind == render::AttachmentKind::Video) {
        // For video and audio the alt and title sit on the source element; the outer element
        // carries only the class and controls.
        appendSafeHtml(
            out, R"~(<video class="{}" controls><source src="{}" alt="{}" title="Video: {} ({})"></video>)~",
            mediaClass, url, altOr(attachment.description, "Video attachment"), name, size);
    } else if (kind == render::AttachmentKind::Audio) {
        appendSafeHtml(
            out, R"~(<audio class="{}" controls><source src="{}" alt="{}" title="Audio: {} ({})"></audio>)~",
            mediaClass, url, altOr(attachment.description, "Audio attachment"), name, size);
    } else {
        appendSafeHtml(
            out,
            R"~(<div class="chatlog__attachment-generic">)~"
            R"~(<svg class="chatlog__attachment-generic-icon"><use href="#attachment-icon"/></svg>)~"
            R"~(<div class="chatlog__attachment-generic-name"><a href="{}">{}</a></div>)~"
            R"~(<div class="chatlog__attachment-generic-size">{}</div></div>)~",
            url, name, size);
    }
}

}  // namespace

void writeAttachments(std::string& out, const model::Message& message) {
    if (render::isLaidOutFromComponents(message)) {
        return;  // a layout shows its files where its components place them
    }
    for (const model::Attachment& attachment : message.attachments) {
        if (render::isThumbnailOnly(attachment)) {
            continue;  // shown where its component shows it
        }
        // A URL that processUrl rejects becomes "" before assetUrl sees it.
        std::string url = assetUrl(message, render::processUrl(attachment.url).value_or(""));
        // A spoiler gets a hidden box with a caption, which the page's showSpoiler script reveals
        // on click. Either branch opens exactly one div, closed after the body.
        if (render::isSpoiler(attachment)) {
            out +=
                R"~(<div class="chatlog__attachment chatlog__attachment--hidden" onclick="showSpoiler(event, this)">)~"
                R"~(<div class="chatlog__attachment-spoiler-caption">SPOILER</div>)~";
        } else {
            out += R"~(<div class="chatlog__attachment">)~";
        }
        writeAttachmentBody(out, attachment, url, AttachmentPlace::Message);
        out += "</div>";
    }
}

void writeForwardedMessage(std::string& out, const ExportContext& context, const model::Message& message) {
    // A forward without a snapshot message writes nothing, not even the header.
    if (message.message_snapshots.empty() || !message.message_snapshots.front().message) {
        return;
    }
    const model::Message& snapshot = **message.message_snapshots.front().message;
    out +=
        R"~(<div class="chatlog__forwarded"><div class="chatlog__forwarded-header">)~"
        R"~(<svg class="chatlog__forwarded-icon"><use href="#forward-icon"></use></svg><em>Forwarded</em></div>)~";
    // The forwarded message reads as it did where it was sent: markdown, mentions, its media as
    // stored with the export, its embeds and stickers.
    if (snapshot.content && !snapshot.content->empty()) {
        // Mentions resolve from the export's lookups and the snapshot's own assets.
        render::RenderOptions options = render::buildMentionResolvers(context.mentions, &snapshot.assets);
        out +=
            R"~(<div class="chatlog__forwarded-content chatlog__markdown"><span class="chatlog__markdown-preserve">)~";
        out += render::formatMarkdown(*snapshot.content, context.locale, options);
        out += "</span></div>";
    }
    // A forward's attachments get no per-item box and no spoiler check, and a component layout
    // does not suppress them. Thumbnail-only attachments are still skipped.
    if (!snapshot.attachments.empty()) {
        out += R"~(<div class="chatlog__forwarded-attachments">)~";
        for (const model::Attachment& attachment : snapshot.attachments) {
            if (!render::isThumbnailOnly(attachment)) {
                // URLs resolve against the snapshot, not the outer message.
                writeAttachmentBody(out, attachment,
                                    assetUrl(snapshot, render::processUrl(attachment.url).value_or("")),
                                    AttachmentPlace::Forward);
            }
        }
        out += "</div>";
    }
    writeEmbeds(out, context, snapshot);
    writeStickers(out, context, snapshot);
    // The footer appears only when the snapshot has a timestamp; its tooltip and its text both
    // show the local time.
    if (!snapshot.timestamp.empty()) {
        std::string sent = context.formatLocalTime(snapshot.timestamp);
        appendSafeHtml(
            out, R"~(<div class="chatlog__forwarded-timestamp"><span title="{}">Originally sent: {}</span>)~",
            sent, sent);
        if (snapshot.edited_timestamp) {
            std::string edited = context.formatLocalTime(*snapshot.edited_timestamp);
            // The edit time appears only as the tooltip of "(edited)".
            appendSafeHtml(out, R"~(<span title="{}"> (edited)</span>)~", edited);
        }
        out += "</div>";
    }
    // Closes the chatlog__forwarded box opened at the start.
    out += "</div>";
}

}  // namespace sw::exporter::html
