/*
 * Turns markdown into the HTML fragment that an HTML export places inside each message.
 * renderMarkdownToHtml repairs the input to valid UTF-8 and asks the parser for a tree. When the
 * parser finds that no construct can occur, the whole text is escaped in one call. Otherwise it
 * decides once whether emoji are shown large, and HtmlWriter walks the tree, sending each node
 * kind to its own write overload, which appends to one growing string and escapes every piece of
 * text through appendHtmlEncoded. Mentions, emoji images and timestamps take their resolvers, CDN
 * base and date settings from RenderOptions.
 */
#include "engine/render/markdown/HtmlRenderer.h"

#include <algorithm>

#include "engine/render/markdown/EmojiImageUrl.h"
#include "engine/render/markdown/HtmlEncode.h"
#include "engine/render/markdown/JsPattern.h"
#include "engine/render/markdown/MarkdownParser.h"
#include "engine/render/markdown/TimestampFormat.h"
#include "engine/render/markdown/ValidUtf8.h"
#include "engine/text/JsWhitespace.h"

namespace sw::render {

namespace {

// A link to a message in the Discord web client (current or legacy host name): the last run of
// digits is the message id.
const JsPattern& messageLinkPattern() {
    // Compiled once, on first use. The lazy middle part and the \z anchor make group 1 the last
    // run of digits, before an optional trailing slash: ".../channels/1/2/3/" gives "3". Line
    // terminators are excluded, so a URL that spans lines does not match.
    static const JsPattern pattern(
        "^https?://(?:discord|discordapp)\\.com/channels/[^\\n\\r\\x{2028}\\x{2029}]*?/(\\d+)/?\\z");
    return pattern;
}

// One writer serves one render. It keeps a reference to the options and a view of the locale, so
// both must outlive it.
class HtmlWriter {
  public:
    // `sourceSize` is the markdown's length. Markup makes the HTML longer, often by a hundred bytes
    // or more for a short text (an emoji's image, a mention's title), so room for that is made at
    // once rather than by repeated growth.
    HtmlWriter(const RenderOptions& options, std::string_view locale, bool jumbo, std::size_t sourceSize)
        : options_(options), jumbo_(jumbo), locale_(chosenLocale(options, locale)) {
        // A 10-byte text reserves 276 bytes.
        out_.reserve(2 * sourceSize + 256);
    }

    void write(const NodeList& nodes) {
        for (const Node& node : nodes) {
            // The cast hands std::visit the variant base of Node, so each alternative picks its
            // own write overload. Children recurse back through this method.
            std::visit([this](const auto& n) { write(n); }, static_cast<const Node::variant&>(node));
        }
    }

    // The buffer is moved out, so this is called once, after all writing.
    std::string take() { return std::move(out_); }

  private:
    void write(const TextNode& node) { appendHtmlEncoded(out_, node.text); }

    void write(const FormattingNode& node) {
        FormattingTags tags = formattingTags(node.formatting);
        out_ += tags.opening;
        write(node.children);
        out_ += tags.closing;
    }

    void write(const HeadingNode& node) {
        std::string level = std::to_string(node.level);
        out_ += "<h" + level + ">";
        write(node.children);
        out_ += "</h" + level + ">";
    }

    void write(const ListNode& node) {
        if (node.start) {
            // A list starting at 1 gets a bare <ol>. Any other first number, such as 5 or 0, gets
            // start="5" or start="0".
            out_ += *node.start == 1 ? "<ol>" : "<ol start=\"" + std::to_string(*node.start) + "\">";
        } else {
            out_ += "<ul>";
        }
        for (const NodeList& item : node.items) {
            out_ += "<li>";
            write(item);
            out_ += "</li>";
        }
        // The closing tag is chosen by the same test as the opening one, so the pair always
        // matches.
        out_ += node.start ? "</ol>" : "</ul>";
    }

    void write(const InlineCodeNode& node) {
        out_ += "<code class=\"chatlog__markdown-pre chatlog__markdown-pre--inline\">";
        appendHtmlEncoded(out_, node.code);
        out_ += "</code>";
    }

    void write(const MultiLineCodeNode& node) {
        out_ += "<code class=\"chatlog__markdown-pre chatlog__markdown-pre--multiline ";
        // A blank language gives the class "nohighlight". Otherwise the language is escaped after
        // "language-", so "cpp" gives "language-cpp".
        if (text::isJsBlank(node.language)) {
            out_ += "nohighlight";
        } else {
            out_ += "language-";
            appendHtmlEncoded(out_, node.language);
        }
        out_ += "\">";
        appendHtmlEncoded(out_, node.code);
        out_ += "</code>";
    }

    void write(const LinkNode& node) {
        // A URL with any other scheme gets no anchor, but its children are still written as
        // content.
        if (!isHttpUrl(node.url)) {
            write(node.children);
            return;
        }
        out_ += "<a href=\"";
        appendHtmlEncoded(out_, node.url);
        out_ += "\"";
        PatternMatch match;
        // Most links are not message links: the pattern runs only on those that could be one.
        if (node.url.find(".com/channels/") != std::string::npos &&
            messageLinkPattern().search(node.url, 0, 0, match)) {
            out_ += " onclick=\"scrollToMessage(event, '";
            // Group 1 holds only digits, so it goes into the script argument as it stands.
            out_ += match.group(node.url, 1);
            out_ += "')\"";
        }
        out_ += ">";
        write(node.children);
        out_ += "</a>";
    }

    void write(const EmojiNode& node) {
        // The default image URL is built from the CDN base. resolveAssetUrl may give another one,
        // for example a local copy, and a nullopt keeps the default.
        std::string src = defaultEmojiImageUrl(node, options_.cdnBase);
        if (options_.resolveAssetUrl) {
            if (std::optional<std::string> local = options_.resolveAssetUrl(src)) {
                src = std::move(*local);
            }
        }
        out_ += "<img loading=\"lazy\" class=\"chatlog__emoji ";
        // A plain emoji keeps the trailing space inside its class value.
        out_ += jumbo_ ? "chatlog__emoji--large" : "";
        out_ += "\" alt=\"";
        appendHtmlEncoded(out_, node.name);
        out_ += "\" title=\"";
        appendHtmlEncoded(out_, node.code);
        out_ += "\" src=\"";
        appendHtmlEncoded(out_, src);
        out_ += "\">";
    }

    void write(const MentionNode& node) {
        // @everyone and @here have no target, so resolvers are given an empty id.
        std::string_view id = node.targetId ? std::string_view(*node.targetId) : std::string_view{};
        switch (node.mentionKind) {
            case MentionKind::Everyone:
                out_ += "<span class=\"chatlog__markdown-mention\">@everyone</span>";
                return;
            case MentionKind::Here:
                out_ += "<span class=\"chatlog__markdown-mention\">@here</span>";
                return;
            case MentionKind::User: {
                std::optional<ResolvedUser> user =
                    options_.resolveUser ? options_.resolveUser(id) : std::nullopt;
                out_ += "<span class=\"chatlog__markdown-mention\" title=\"";
                appendHtmlEncoded(out_, user ? user->fullName : "Unknown");
                out_ += "\">@";
                appendHtmlEncoded(out_, user ? user->displayName : "Unknown");
                out_ += "</span>";
                return;
            }
            case MentionKind::Channel: {
                std::optional<ResolvedChannel> channel =
                    options_.resolveChannel ? options_.resolveChannel(id) : std::nullopt;
                out_ += "<span class=\"chatlog__markdown-mention\">";
                // A resolved voice channel gets its own prefix instead of "#". An unresolved
                // channel shows "#deleted-channel".
                out_ += channel && channel->isVoice ? "\U0001F50A" : "#";
                appendHtmlEncoded(out_, channel ? channel->name : "deleted-channel");
                out_ += "</span>";
                return;
            }
            case MentionKind::Role: {
                std::optional<ResolvedRole> role =
                    options_.resolveRole ? options_.resolveRole(id) : std::nullopt;
                out_ += "<span class=\"chatlog__markdown-mention\"";
                if (role && role->color) {
                    // The color string is used as the colour components: "255, 0, 0" gives
                    // rgb(255, 0, 0) and a background of rgba(255, 0, 0, 0.1).
                    out_ += " style=\"color: rgb(" + *role->color + "); background-color: rgba(" +
                            *role->color + ", 0.1);\"";
                }
                out_ += ">@";
                appendHtmlEncoded(out_, role ? role->name : "deleted-role");
                out_ += "</span>";
                return;
            }
            case MentionKind::Command:
                out_ += "<span class=\"chatlog__markdown-mention\">/";
                appendHtmlEncoded(out_, node.commandName);
                out_ += "</span>";
                return;
        }
    }

    void write(const TimestampNode& node) {
        // An invalid instant shows "Invalid date" with an empty title.
        std::string shown = "Invalid date";
        std::string full;
        if (node.instant) {
            // The one-character view points into the node. Style "g" is used when no format letter
            // was written.
            std::string_view style = node.format ? std::string_view(&*node.format, 1) : std::string_view("g");
            shown = formatTimestampDate(*node.instant, style, locale_, options_.utcNormalization);
            // When the shown style already reads as a short date-time, the title reuses it.
            // Otherwise the title gets the "f" form, which costs a second formatting call.
            full = readsAsShortDateTime(style)
                       ? shown
                       : formatTimestampDate(*node.instant, "f", locale_, options_.utcNormalization);
        }
        out_ += "<span class=\"chatlog__markdown-timestamp\" title=\"";
        appendHtmlEncoded(out_, full);
        out_ += "\">";
        appendHtmlEncoded(out_, shown);
        out_ += "</span>";
    }

    const RenderOptions& options_;
    bool jumbo_;
    // The given locale, else the options' own, else DEFAULT_LOCALE.
    std::string_view locale_;
    std::string out_;
};

// Emoji are shown large when the message holds nothing but emoji and white space.
bool isJumbo(const NodeList& nodes) {
    // Only top-level nodes count. An emoji, a blank text and another emoji is jumbo, but an emoji
    // inside bold is not. An empty list also passes all_of.
    return std::all_of(nodes.begin(), nodes.end(), [](const Node& node) {
        if (std::holds_alternative<EmojiNode>(node)) {
            return true;
        }
        const auto* text = std::get_if<TextNode>(&node);
        return text != nullptr && text::isJsBlank(text->text);
    });
}

}  // namespace

// Each kind maps to a fixed pair of tags. The spoiler's onclick relies on the export page's
// showSpoiler script.
FormattingTags formattingTags(FormattingKind kind) {
    switch (kind) {
        case FormattingKind::Bold:
            return {"<strong>", "</strong>"};
        case FormattingKind::Italic:
            return {"<em>", "</em>"};
        case FormattingKind::Underline:
            return {"<u>", "</u>"};
        case FormattingKind::Strikethrough:
            return {"<s>", "</s>"};
        case FormattingKind::Spoiler:
            return {
                "<span class=\"chatlog__markdown-spoiler chatlog__markdown-spoiler--hidden\" "
                "onclick=\"showSpoiler(event, this)\">",
                "</span>"};
        case FormattingKind::Quote:
            return {
                "<div class=\"chatlog__markdown-quote\"><div class=\"chatlog__markdown-quote-border\"></div>"
                "<div class=\"chatlog__markdown-quote-content\">",
                "</div></div>"};
        case FormattingKind::Subtext:
            return {"<small class=\"chatlog__markdown-subtext\">", "</small>"};
    }
    // Reached only for a value outside the listed enumerators.
    return {"", ""};
}

std::string renderMarkdownToHtml(std::string_view markdown, const RenderOptions& options,
                                 std::string_view locale) {
    std::string repaired;
    // repaired is the buffer given to validUtf8. It stays in this scope for as long as valid and
    // the tree built from it are read.
    std::string_view valid = validUtf8(markdown, repaired);
    std::optional<NodeList> nodes = parseValidMarkdown(valid);
    if (!nodes) {
        // No construct can occur, so the text would be one text node, and escaping it whole gives
        // the same bytes the writer would.
        return htmlEncode(valid);
    }
    // Jumbo is decided before writing because every emoji's class depends on it.
    HtmlWriter writer(options, locale, isJumbo(*nodes), valid.size());
    writer.write(*nodes);
    return writer.take();
}

}  // namespace sw::render
