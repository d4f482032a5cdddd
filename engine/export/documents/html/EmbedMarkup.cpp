/*
 * Renders a message's embeds as HTML appended to one output string. writeEmbeds normalises the
 * list, then writeEmbed picks one layout per embed in a fixed order: a Spotify player, a YouTube
 * thumbnail, a bare image, a generic video or gifv, and otherwise the full rich card. The rich
 * card is built in stages: colour bar, author, title, description, fields, thumbnail, images and
 * footer. The divs openRichEmbed leaves open are closed at set points between those stages. Media
 * addresses prefer the proxied copy, go through render::processUrl, and then through assetUrl,
 * while data-canonical-url keeps the original address.
 */
#include "engine/export/documents/html/HtmlMarkup.h"
#include "engine/export/media/AssetLocalizer.h"
#include "engine/render/markdown/FormatMarkdown.h"
#include "engine/render/markdown/HtmlEncode.h"
#include "engine/render/markdown/MentionResolvers.h"
#include "engine/render/message/EmbedFields.h"
#include "engine/render/message/LinkPreviews.h"
#include "engine/render/message/NormalizeEmbeds.h"
#include "engine/render/message/ProcessUrl.h"
#include "engine/text/JsWhitespace.h"

namespace sw::exporter::html {

namespace {

using model::Embed;
using model::EmbedMedia;

// Treats a missing string and an empty one alike, so empty values never produce empty markup.
bool present(const std::optional<std::string>& text) {
    return text && !text->empty();
}

// The address shown for a medium: Discord's cached copy, else the original, neutralised.
std::optional<std::string> displayUrl(const std::optional<EmbedMedia>& media) {
    if (!media) {
        return std::nullopt;
    }
    // An empty proxy_url counts as missing, and the original url is used instead.
    return render::processUrl(present(media->proxy_url) ? media->proxy_url : media->url);
}

// No colour, or a colour of exactly 0, gets the default pill. Any other value keeps its low 24
// bits, so 0xFF0000 gives rgba(255, 0, 0, 1). A nonzero value with zero low bits, such as
// 0x1000000, draws black rather than the default.
void writeColourBar(std::string& out, const Embed& embed) {
    std::int64_t colour = embed.color.value_or(0) & 0xFFFFFF;
    if (embed.color.value_or(0) != 0) {
        out += R"~(<div class="chatlog__embed-color-pill" style="background-color: rgba()~";
        out += std::to_string((colour >> 16) & 0xFF) + ", " + std::to_string((colour >> 8) & 0xFF) + ", " +
               std::to_string(colour & 0xFF);
        out += R"~(, 1)"></div>)~";
    } else {
        out += R"~(<div class="chatlog__embed-color-pill chatlog__embed-color-pill--default"></div>)~";
    }
}

// The container div is written whenever an author record exists, even one with neither an icon nor
// a name.
void writeAuthor(std::string& out, const model::Message& message, const Embed& embed) {
    if (!embed.author) {
        return;
    }
    const model::EmbedAuthor& author = *embed.author;
    out += R"~(<div class="chatlog__embed-author-container">)~";
    if (present(author.icon_url)) {
        // Shows the proxied icon when there is one but keeps the original in data-canonical-url.
        // onerror hides a broken image instead of leaving the browser's placeholder.
        std::string icon =
            render::processUrl(present(author.proxy_icon_url) ? author.proxy_icon_url : author.icon_url)
                .value_or("");
        appendSafeHtml(
            out,
            R"~(<img class="chatlog__embed-author-icon" src="{}" alt="Author icon" loading="lazy" )~"
            R"~(onerror="this.style.visibility='hidden'" data-canonical-url="{}">)~",
            assetUrl(message, icon), author.icon_url);
    }
    if (author.name) {
        // Only a url that render::isHttpUrl accepts becomes a link; otherwise the name is plain
        // text.
        if (author.url && render::isHttpUrl(*author.url)) {
            appendSafeHtml(
                out,
                R"~(<a class="chatlog__embed-author-link" href="{}"><div class="chatlog__embed-author">{}</div></a>)~",
                author.url, author.name);
        } else {
            appendSafeHtml(out, R"~(<div class="chatlog__embed-author">{}</div>)~", author.name);
        }
    }
    out += "</div>";
}

// Embed text is markdown as a message's is: its mentions and emoji resolve the same way.
std::string embedMarkdown(const ExportContext& context, const model::Message& message,
                          const std::string& text) {
    // Resolvers are rebuilt on every call, once per title, description or field block.
    return render::formatMarkdown(text, context.locale,
                                  render::buildMentionResolvers(context.mentions, &message.assets));
}

// A link Discord could not preview beyond its address: nothing but the url to show.
bool isBareLink(const Embed& embed) {
    // Media counts only when it has a non-empty url. An embed carrying nothing but an http url is
    // bare; adding footer text, a timestamp or an image makes it not bare.
    const bool hasMedia = (embed.thumbnail && present(embed.thumbnail->url)) ||
                          (embed.image && present(embed.image->url)) || !embed.images.empty() ||
                          (embed.video && present(embed.video->url));
    return !present(embed.title) && !present(embed.description) && embed.fields.empty() &&
           !(embed.author && present(embed.author->name)) && !(embed.footer && present(embed.footer->text)) &&
           !present(embed.timestamp) && !hasMedia && embed.url && render::isHttpUrl(*embed.url);
}

void writeTitle(std::string& out, const ExportContext& context, const model::Message& message,
                const Embed& embed) {
    if (!present(embed.title)) {
        // A bare link shows its address as the title, as Discord does, rather than an empty box.
        if (isBareLink(embed)) {
            // The unprocessed url is used as both the link and the visible text.
            appendSafeHtml(
                out,
                R"~(<div class="chatlog__embed-title"><a class="chatlog__embed-title-link" href="{}">)~"
                R"~(<div class="chatlog__markdown chatlog__markdown-preserve">{}</div></a></div>)~",
                embed.url, embed.url);
        }
        return;
    }
    out += R"~(<div class="chatlog__embed-title">)~";
    // The title link uses the processed url. It is dropped when processing yields nothing or a
    // non-http address, leaving the title unlinked.
    std::optional<std::string> url = render::processUrl(embed.url);
    bool linked = url && render::isHttpUrl(*url);
    if (linked) {
        appendSafeHtml(out, R"~(<a class="chatlog__embed-title-link" href="{}">)~", url);
    }
    out += R"~(<div class="chatlog__markdown chatlog__markdown-preserve">)~";
    out += embedMarkdown(context, message, *embed.title);
    out += "</div>";
    // Closed under the same condition it was opened, which keeps the tags balanced.
    if (linked) {
        out += "</a>";
    }
    out += "</div>";
}

// Leaves four divs open (embed, content container, content and text), which writeRichEmbed and
// writeYouTubeEmbed must close in reverse order. The colour bar closes its own div.
void openRichEmbed(std::string& out, const Embed& embed) {
    out += R"~(<div class="chatlog__embed">)~";
    writeColourBar(out, embed);
    out +=
        R"~(<div class="chatlog__embed-content-container"><div class="chatlog__embed-content"><div class="chatlog__embed-text">)~";
}

// blockClass goes into the attribute unescaped; every caller here passes a fixed class name.
void writeMarkdownBlock(std::string& out, const ExportContext& context, const model::Message& message,
                        std::string_view blockClass, const std::string& text) {
    out += "<div class=\"";
    out += blockClass;
    out += R"~("><div class="chatlog__markdown chatlog__markdown-preserve">)~";
    out += embedMarkdown(context, message, text);
    out += "</div></div>";
}

void writeRichEmbed(std::string& out, const ExportContext& context, const model::Message& message,
                    const Embed& embed) {
    openRichEmbed(out, embed);
    writeAuthor(out, message, embed);
    writeTitle(out, context, message, embed);
    if (present(embed.description)) {
        writeMarkdownBlock(out, context, message, "chatlog__embed-description", *embed.description);
    }
    if (!embed.fields.empty()) {
        out += R"~(<div class="chatlog__embed-fields">)~";
        for (const model::EmbedField& field : embed.fields) {
            // A missing inline_ counts as false, giving a full-width field.
            out += field.inline_.value_or(false)
                       ? R"~(<div class="chatlog__embed-field chatlog__embed-field--inline">)~"
                       : R"~(<div class="chatlog__embed-field ">)~";
            if (present(field.name)) {
                writeMarkdownBlock(out, context, message, "chatlog__embed-field-name", *field.name);
            }
            if (present(field.value)) {
                writeMarkdownBlock(out, context, message, "chatlog__embed-field-value", *field.value);
            }
            out += "</div>";
        }
        out += "</div>";
    }
    // Closes the text column, so the thumbnail sits beside the text inside the content div.
    out += "</div>";  // text
    // A thumbnail whose url is blank under JavaScript's whitespace rules, as text::isJsBlank
    // judges it, is skipped.
    if (embed.thumbnail && embed.thumbnail->url && !text::isJsBlank(*embed.thumbnail->url)) {
        std::string thumbnail = assetUrl(message, displayUrl(embed.thumbnail).value_or(""));
        appendSafeHtml(
            out,
            R"~(<div class="chatlog__embed-thumbnail-container"><a class="chatlog__embed-thumbnail-link" href="{}">)~"
            R"~(<img class="chatlog__embed-thumbnail" src="{}" alt="Thumbnail" loading="lazy" data-canonical-url="{}">)~"
            "</a></div>",
            thumbnail, thumbnail, embed.thumbnail->url);
    }
    // Closes the content div; images and the footer follow below the text-and-thumbnail row.
    out += "</div>";  // content
    // Copies the image list. When it is empty the single image, if any, takes its place, so one
    // loop handles both forms.
    std::vector<EmbedMedia> images = embed.images;
    if (images.empty() && embed.image) {
        images.push_back(*embed.image);
    }
    if (!images.empty()) {
        // The count includes entries that the loop later skips for lacking a url, so a single
        // visible image can still get the multi-image grid.
        out += images.size() == 1 ? R"~(<div class="chatlog__embed-images chatlog__embed-images--single">)~"
                                  : R"~(<div class="chatlog__embed-images ">)~";
        for (const EmbedMedia& image : images) {
            if (!present(image.url)) {
                continue;
            }
            std::string shown = assetUrl(message, displayUrl(image).value_or(""));
            appendSafeHtml(
                out,
                R"~(<div class="chatlog__embed-image-container"><a class="chatlog__embed-image-link" href="{}">)~"
                R"~(<img class="chatlog__embed-image" src="{}" alt="Image" loading="lazy" data-canonical-url="{}">)~"
                "</a></div>",
                shown, shown, image.url);
        }
        out += "</div>";
    }
    bool hasFooterText = embed.footer && present(embed.footer->text);
    // The footer is drawn for any footer record, even one with no text or icon, or for a non-empty
    // timestamp alone.
    if (embed.footer || present(embed.timestamp)) {
        out += R"~(<div class="chatlog__embed-footer">)~";
        if (embed.footer && present(embed.footer->icon_url)) {
            const model::EmbedFooter& footer = *embed.footer;
            std::string icon =
                render::processUrl(present(footer.proxy_icon_url) ? footer.proxy_icon_url : footer.icon_url)
                    .value_or("");
            appendSafeHtml(
                out,
                R"~(<img class="chatlog__embed-footer-icon" src="{}" alt="Footer icon" loading="lazy" data-canonical-url="{}">)~",
                assetUrl(message, icon), footer.icon_url);
        }
        out += R"~(<span class="chatlog__embed-footer-text">)~";
        if (hasFooterText) {
            appendSafeHtml(out, "{}", embed.footer->text);
        }
        if (present(embed.timestamp)) {
            // The bullet only separates text from time; it is never written first.
            if (hasFooterText) {
                out += " • ";
            }
            appendSafeHtml(out, "{}", context.formatLocalTime(*embed.timestamp));
        }
        out += "</span></div>";
    }
    // The text and content divs were closed above; these two close the rest of what openRichEmbed
    // opened.
    out += "</div></div>";  // content container, embed
}

// Shares the rich card's frame, author and title. The thumbnail block's template then closes all
// four divs openRichEmbed left open, so description, fields and footer are never drawn.
void writeYouTubeEmbed(std::string& out, const ExportContext& context, const model::Message& message,
                       const Embed& embed, const render::YouTubeVideo& video) {
    openRichEmbed(out, embed);
    writeAuthor(out, message, embed);
    writeTitle(out, context, message, embed);
    // When the embed has no usable thumbnail, the thumbnail derived from the video is used.
    std::string thumbnail = displayUrl(embed.thumbnail).value_or(video.thumbnailUrl);
    // The canonical address is the raw thumbnail url, not the proxied one.
    std::string canonical =
        embed.thumbnail && present(embed.thumbnail->url) ? *embed.thumbnail->url : video.thumbnailUrl;
    appendSafeHtml(
        out,
        R"~(<div class="chatlog__embed-youtube-container"><a href="{}">)~"
        R"~(<img class="chatlog__embed-youtube-thumbnail" src="{}" alt="YouTube video thumbnail" loading="lazy" )~"
        R"~(onerror="this.style.visibility='hidden'" data-canonical-url="{}"></a></div>)~"
        "</div></div></div></div>",
        video.watchUrl, thumbnail, canonical);
}

// A generic video or gifv; without a video record the player takes its natural size.
void writeGenericVideo(std::string& out, const Embed& embed, bool gifv) {
    // Prefers the video's proxied or raw address, then falls back to the processed embed url.
    std::string source = displayUrl(embed.video).value_or(render::processUrl(embed.url).value_or(""));
    // Dereferences embed.url unchecked as a last resort; writeEmbed only calls this function when
    // hasUrl holds.
    std::string canonical = embed.video && present(embed.video->url) ? *embed.video->url : *embed.url;
    std::string size;
    // Both dimensions must be present; if one is missing, neither is written and the player takes
    // its natural size.
    if (embed.video && embed.video->width && embed.video->height) {
        size = " width=\"" + std::to_string(*embed.video->width) + "\" height=\"" +
               std::to_string(*embed.video->height) + "\"";
    }
    // A gifv loops and plays only while hovered, with no controls; an ordinary video gets
    // controls.
    out += gifv ? R"~(<div class="chatlog__embed"><video class="chatlog__embed-generic-gifv")~"
                : R"~(<div class="chatlog__embed"><video class="chatlog__embed-generic-video")~";
    out += size;
    appendSafeHtml(
        out,
        gifv
            ? R"~( loop onmouseover="this.play()" onmouseout="this.pause()" data-canonical-url="{}"><source src="{}" alt="Embedded gifv"></video></div>)~"
            : R"~( controls data-canonical-url="{}"><source src="{}" alt="Embedded video"></video></div>)~",
        canonical, source);
}

// Branch order matters: a Spotify or YouTube match wins over the embed's kind, and a video that
// getTwitchClip recognises falls through to the rich card.
void writeEmbed(std::string& out, const ExportContext& context, const model::Message& message,
                const Embed& embed) {
    render::EmbedKind kind = render::getEmbedKind(embed);
    // hasUrl guards the compact branches, which dereference embed.url as their last fallback.
    // Without a url, an image, video or gifv embed is drawn as a rich card.
    bool hasUrl = embed.url && !text::isJsBlank(*embed.url);
    if (std::optional<render::SpotifyTrack> track = render::getSpotifyTrack(embed)) {
        appendSafeHtml(
            out,
            R"~(<div class="chatlog__embed"><div class="chatlog__embed-spotify-container">)~"
            R"~(<iframe class="chatlog__embed-spotify" src="{}" width="400" height="80" allowtransparency="true" )~"
            R"~(allow="encrypted-media"></iframe></div></div>)~",
            track->embedUrl);
    } else if (std::optional<render::YouTubeVideo> video = render::getYouTubeVideo(embed)) {
        writeYouTubeEmbed(out, context, message, embed, *video);
    } else if (kind == render::EmbedKind::Image && hasUrl) {
        // Tries the image, then the thumbnail, then the embed url, each processed. With no image
        // but a thumbnail, the thumbnail's proxied copy is shown.
        std::string image =
            displayUrl(embed.image)
                .value_or(displayUrl(embed.thumbnail).value_or(render::processUrl(embed.url).value_or("")));
        std::string canonical = embed.image && present(embed.image->url)           ? *embed.image->url
                                : embed.thumbnail && present(embed.thumbnail->url) ? *embed.thumbnail->url
                                                                                   : *embed.url;
        appendSafeHtml(
            out,
            R"~(<div class="chatlog__embed"><a href="{}"><img class="chatlog__embed-generic-image" src="{}" )~"
            R"~(alt="Embedded image" loading="lazy" data-canonical-url="{}"></a></div>)~",
            image, image, canonical);
    } else if (kind == render::EmbedKind::Video && hasUrl && !render::getTwitchClip(embed)) {
        writeGenericVideo(out, embed, false);
    } else if (kind == render::EmbedKind::Gifv && hasUrl) {
        writeGenericVideo(out, embed, true);
    } else {
        writeRichEmbed(out, context, message, embed);
    }
}

}  // namespace

void writeEmbeds(std::string& out, const ExportContext& context, const model::Message& message) {
    if (message.embeds.empty()) {
        return;
    }
    // Draws the embeds in the order normalizeEmbeds returns them, not straight from
    // message.embeds.
    for (const Embed& embed : render::normalizeEmbeds(message.embeds)) {
        writeEmbed(out, context, message, embed);
    }
}

}  // namespace sw::exporter::html
