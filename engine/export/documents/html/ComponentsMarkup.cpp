#include "engine/export/documents/MessageNames.h"
#include "engine/export/documents/html/HtmlMarkup.h"
#include "engine/export/media/AssetLocalizer.h"
#include "engine/render/markdown/FormatMarkdown.h"
#include "engine/render/markdown/MentionResolvers.h"
#include "engine/render/message/ComponentText.h"
#include "engine/render/message/NumberFormat.h"
#include "engine/render/message/ProcessUrl.h"

// Buttons and select menus under a message, and the layouts of messages built from components
// (containers, sections, text, galleries, files, separators). The page's style sheet predates the
// layouts, so their elements carry their own small styles.
namespace sw::exporter::html {

namespace {

using model::Component;

// Nested layouts are drawn this deep at most; the reader bounds them as well.
constexpr int MAX_LAYOUT_DEPTH = 8;

// Maps the numeric style to a modifier class. Any value other than 1, 3, 4 or 5, including an
// absent style, gets the secondary class: style 4 gives the danger class, style 2 or 7 the
// secondary one.
std::string_view buttonClass(std::optional<std::int64_t> style) {
    switch (style.value_or(0)) {
        case 1:
            return "chatlog__component-button--primary";
        case 3:
            return "chatlog__component-button--success";
        case 4:
            return "chatlog__component-button--danger";
        case 5:
            return "chatlog__component-button--link";
        default:
            return "chatlog__component-button--secondary";
    }
}

// Counts the string select type and every type number from USER_SELECT through CHANNEL_SELECT
// inclusive. A missing type is read as 0 before the comparison.
bool isSelectMenu(const Component& component) {
    const std::int64_t type = component.type.value_or(0);
    return type == Component::STRING_SELECT ||
           (type >= Component::USER_SELECT && type <= Component::CHANNEL_SELECT);
}

// Opens the button div, adds an emoji image, then closes the div with the label or with the
// premium text. Both return paths close the div, so the caller's markup stays balanced.
void writeButton(std::string& out, const ExportContext& context, const model::Message& message,
                 const Component& button) {
    appendSafeHtml(out, R"~(<div class="chatlog__component-button {}">)~", buttonClass(button.style));
    // An emoji with neither an id nor a name gives emojiImageUrl nothing to build from, so no
    // image is written.
    if (button.emoji && (button.emoji->id || button.emoji->name)) {
        appendSafeHtml(out, R"~(<img src="{}" alt="{}" />)~",
                       assetUrl(message, emojiImageUrl(context.endpoints, *button.emoji)),
                       button.emoji->name);
    }
    // A premium button names no label: Discord shows the product it sells.
    if (!button.label && button.style == Component::PREMIUM_STYLE) {
        // Closes the div here because the early return skips the label line below.
        out += "Premium</div>";
        return;
    }
    appendSafeHtml(out, "{}</div>", button.label);
}

// Shows the placeholder, else the first option's label, else "Make a selection". For example, no
// placeholder and options Red and Blue shows "Red". The menu is a static box, and its other
// options are never written.
void writeSelectMenu(std::string& out, const Component& menu) {
    std::string shown = menu.placeholder.value_or("");
    if (shown.empty() && !menu.options.empty()) {
        shown = menu.options.front().label.value_or("");
    }
    appendSafeHtml(out,
                   R"~(<div class="chatlog__component-select" style="min-width: 200px; padding: 8px 12px; )~"
                   R"~(border: 1px solid rgba(127, 127, 127, 0.4); border-radius: 4px">{}</div>)~",
                   shown.empty() ? std::string("Make a selection") : shown);
}

// The address of a component's media: "attachment://name" names a file of the message.
std::string mediaAddress(const model::Message& message, const std::optional<model::UnfurledMedia>& media) {
    // An empty string means there is no usable address; writeImage then draws nothing.
    if (!media || !media->url) {
        return "";
    }
    std::string_view url = *media->url;
    constexpr std::string_view ATTACHMENT = "attachment://";
    if (url.starts_with(ATTACHMENT)) {
        for (const model::Attachment& attachment : message.attachments) {
            if (attachment.filename && *attachment.filename == url.substr(ATTACHMENT.size())) {
                return assetUrl(message, render::processUrl(attachment.url).value_or(""));
            }
        }
        // A reference with no matching file gives no address rather than passing the scheme on as
        // a link.
        return "";
    }
    // Discord's copy where it has one, as for embeds.
    return assetUrl(message,
                    render::processUrl(media->proxy_url ? media->proxy_url : media->url).value_or(""));
}

// Holds references to the caller's output, context and message, so it must not outlive them;
// writeButtons only ever uses a temporary.
class LayoutWriter {
  public:
    LayoutWriter(std::string& out, const ExportContext& context, const model::Message& message)
        : out_(out), context_(context), message_(message) {}

    // Depth is 1 at the top level. Lists at depth 9 or deeper are dropped silently, so their
    // parent still writes its opening and closing tags, but with nothing between them.
    void write(const std::vector<Component>& components, int depth) {
        if (depth > MAX_LAYOUT_DEPTH) {
            return;
        }
        for (const Component& component : components) {
            writeOne(component, depth);
        }
    }

  private:
    // Each case appends one complete, closed element, so siblings can be placed one after another.
    void writeOne(const Component& component, int depth) {
        switch (component.type.value_or(0)) {
            case Component::CONTAINER: {
                // Keeps only the low 24 bits. For example, accent 0x1A123456 becomes 0x123456 and
                // is drawn as rgb(18, 52, 86). An accent of 0 still counts as set and gives a
                // black border; only a missing accent gets the grey one.
                const std::int64_t colour = component.accent_color.value_or(0) & 0xFFFFFF;
                appendSafeHtml(
                    out_,
                    R"~(<div class="chatlog__component-container" style="display: flex; )~"
                    R"~(flex-direction: column; gap: 8px; padding: 12px 16px; border-radius: 8px; )~"
                    R"~(background-color: rgba(127, 127, 127, 0.08); border-left: 4px solid {}">)~",
                    component.accent_color ? colourCss(colour) : std::string("rgba(127, 127, 127, 0.3)"));
                write(component.components, depth + 1);
                out_ += "</div>";
                return;
            }
            case Component::SECTION:
                // Two flex items: the child components in a growing left column, then the
                // accessory list, drawn by the same dispatcher.
                out_ += R"~(<div class="chatlog__component-section" style="display: flex; gap: 12px; )~"
                        R"~(align-items: flex-start"><div style="flex: 1; min-width: 0">)~";
                write(component.components, depth + 1);
                // Closes the left column before the accessory, so the accessory becomes the second
                // flex item and not part of the text column.
                out_ += "</div>";
                write(component.accessory, depth + 1);
                out_ += "</div>";
                return;
            case Component::TEXT_DISPLAY:
                // Missing or empty text writes nothing, not an empty box.
                if (component.content && !component.content->empty()) {
                    // Resolvers are built for each text block from the export's mentions and this
                    // message's stored assets, so mentions and emoji resolve as they do in message
                    // content.
                    render::RenderOptions options =
                        render::buildMentionResolvers(context_.mentions, &message_.assets);
                    out_ +=
                        R"~(<div class="chatlog__component-text chatlog__markdown"><span class="chatlog__markdown-preserve">)~";
                    out_ += render::formatMarkdown(*component.content, context_.locale, options);
                    out_ += "</span></div>";
                }
                return;
            case Component::THUMBNAIL:
                // A missing or unmatched medium yields "" from mediaAddress, and writeImage then
                // skips it.
                writeImage(mediaAddress(message_, component.media), component.description, "Thumbnail",
                           "width: 85px; height: 85px; object-fit: cover; border-radius: 8px",
                           "chatlog__component-thumbnail");
                return;
            case Component::MEDIA_GALLERY:
                out_ +=
                    R"~(<div class="chatlog__component-gallery" style="display: flex; flex-wrap: wrap; gap: 4px">)~";
                // Items without a usable address are skipped one by one. The gallery div is still
                // written, even if it ends up empty.
                for (const model::GalleryItem& item : component.items) {
                    writeImage(mediaAddress(message_, item.media), item.description, "Image",
                               "max-width: 100%; max-height: 300px; border-radius: 4px",
                               "chatlog__component-gallery-image");
                }
                out_ += "</div>";
                return;
            case Component::FILE:
                writeFile(component);
                return;
            case Component::SEPARATOR: {
                // Spacing 2 gives the 16px margin; an absent or any other spacing gives 8px. The
                // border is drawn unless divider is explicitly false, which leaves the style slot
                // empty.
                const std::string_view margin = component.spacing.value_or(1) == 2 ? "16px" : "8px";
                appendSafeHtml(
                    out_, R"~(<div class="chatlog__component-separator" style="margin: {} 0; {}"></div>)~",
                    margin,
                    component.divider.value_or(true) ? "border-top: 1px solid rgba(127, 127, 127, 0.3)" : "");
                return;
            }
            case Component::ACTION_ROW:
                out_ += R"~(<div class="chatlog__components">)~";
                for (const Component& child : component.components) {
                    // Row children go straight to writeOne at depth + 1, so the depth limit is
                    // only checked once one of them writes its own list.
                    writeOne(child, depth + 1);
                }
                out_ += "</div>";
                return;
            case Component::BUTTON:
                writeButton(out_, context_, message_, component);
                return;
            default:
                if (isSelectMenu(component)) {
                    writeSelectMenu(out_, component);
                }
                return;  // kinds newer than this program are left out
        }
    }

    // Wraps the image in a link to the same address so it opens full size. The description is the
    // alt text unless it is missing or empty, in which case fallbackAlt is used.
    void writeImage(const std::string& url, const std::optional<std::string>& description,
                    std::string_view fallbackAlt, std::string_view style, std::string_view className) {
        if (url.empty()) {
            return;
        }
        appendSafeHtml(out_,
                       R"~(<a href="{}"><img class="{}" src="{}" alt="{}" loading="lazy" style="{}"></a>)~",
                       url, className, url,
                       description && !description->empty() ? *description : std::string(fallbackAlt), style);
    }

    // Unlike writeImage, writes the entry even when mediaAddress returns an empty string, giving a
    // link with an empty href.
    void writeFile(const Component& component) {
        std::string url = mediaAddress(message_, component.file);
        std::string name = component.name.value_or("");
        // With no name, takes the text after the last '/' of the raw url: ".../files/report.pdf"
        // gives "report.pdf". With no '/', rfind returns npos, npos + 1 wraps to 0, and the whole
        // url is used.
        if (name.empty() && component.file && component.file->url) {
            const std::string& address = *component.file->url;
            name = address.substr(address.rfind('/') + 1);
        }
        // The size cell is empty when no size is known; otherwise formatFileSize renders the byte
        // count.
        appendSafeHtml(
            out_,
            R"~(<div class="chatlog__attachment-generic">)~"
            R"~(<svg class="chatlog__attachment-generic-icon"><use href="#attachment-icon"/></svg>)~"
            R"~(<div class="chatlog__attachment-generic-name"><a href="{}">{}</a></div>)~"
            R"~(<div class="chatlog__attachment-generic-size">{}</div></div>)~",
            url, name,
            component.size ? render::formatFileSize(static_cast<double>(*component.size)) : std::string());
    }

    // Splits a 24-bit value into its three bytes, so 0xFF8000 gives "rgb(255, 128, 0)".
    static std::string colourCss(std::int64_t colour) {
        return "rgb(" + std::to_string((colour >> 16) & 0xFF) + ", " + std::to_string((colour >> 8) & 0xFF) +
               ", " + std::to_string(colour & 0xFF) + ")";
    }

    // References, not copies: every write goes straight into the caller's string.
    std::string& out_;
    const ExportContext& context_;
    const model::Message& message_;
};

}  // namespace

// Writes nothing at all for a message without components.
void writeButtons(std::string& out, const ExportContext& context, const model::Message& message) {
    if (message.components.empty()) {
        return;
    }
    // A layout message draws its whole tree in one column, capped at 520px wide and starting at
    // depth 1.
    if (render::isLaidOutFromComponents(message)) {
        out += R"~(<div class="chatlog__components-layout" style="display: flex; flex-direction: column; )~"
               R"~(gap: 8px; max-width: 520px; margin-top: 0.3rem">)~";
        // The temporary writer lives only for this statement, so its references stay valid.
        LayoutWriter(out, context, message).write(message.components, 1);
        out += "</div>";
        return;
    }
    // Otherwise only top-level action rows are read, and within them only buttons and select
    // menus. The wrapper div is written even if no row yields anything.
    out += R"~(<div class="chatlog__components">)~";
    for (const Component& row : message.components) {
        // type is an optional; a missing type compares unequal to ACTION_ROW, so that row is
        // skipped.
        if (row.type != Component::ACTION_ROW) {
            continue;
        }
        for (const Component& item : row.components) {
            if (item.type == Component::BUTTON) {
                writeButton(out, context, message, item);
            } else if (isSelectMenu(item)) {
                writeSelectMenu(out, item);
            }
        }
    }
    out += "</div>";
}

}  // namespace sw::exporter::html
