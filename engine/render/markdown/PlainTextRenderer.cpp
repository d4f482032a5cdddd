/*
 * Turns Discord markdown into plain text. The input is first made valid UTF-8 and then parsed by
 * parseValidMinimalMarkdown. A PlainTextWriter walks the resulting nodes and appends each one's
 * text to a single string. Mentions go through the resolver callbacks in RenderOptions and fall
 * back to fixed text when a resolver is absent or finds nothing; timestamps are formatted in the
 * chosen locale. When parsing yields no node list, the repaired text is returned as it is.
 */
#include "engine/render/markdown/PlainTextRenderer.h"

#include "engine/render/markdown/MarkdownParser.h"
#include "engine/render/markdown/TimestampFormat.h"
#include "engine/render/markdown/ValidUtf8.h"

namespace sw::render {

namespace {

// The writer keeps a reference to the options and a view of the locale, which can point into
// options.locale, so both must outlive it. Calls to write append to one buffer, and take moves
// that buffer out.
class PlainTextWriter {
  public:
    PlainTextWriter(const RenderOptions& options, std::string_view locale)
        : options_(options), locale_(chosenLocale(options, locale)) {}

    void write(const NodeList& nodes) {
        for (const Node& node : nodes) {
            // Casting to Node::variant lets std::visit choose the overload for the node's kind;
            // container kinds recurse back through this NodeList overload.
            std::visit([this](const auto& n) { write(n); }, static_cast<const Node::variant&>(node));
        }
    }

    std::string take() { return std::move(out_); }

  private:
    void write(const TextNode& node) { out_ += node.text; }

    void write(const EmojiNode& node) {
        // An emoji with an empty id is written as its bare name; one with an id gets colons, so
        // name "wave" becomes ":wave:".
        if (node.id.empty()) {
            out_ += node.name;
        } else {
            out_ += ":" + node.name + ":";
        }
    }

    void write(const MentionNode& node) {
        // A mention without a target id hands an empty id to whichever resolver is asked.
        std::string_view id = node.targetId ? std::string_view(*node.targetId) : std::string_view{};
        switch (node.mentionKind) {
            case MentionKind::Everyone:
                out_ += "@everyone";
                return;
            case MentionKind::Here:
                out_ += "@here";
                return;
            case MentionKind::User: {
                // For example, a user resolved with displayName "Ann" writes "@Ann", while a
                // missing resolver or an unknown id writes "@Unknown".
                std::optional<ResolvedUser> user =
                    options_.resolveUser ? options_.resolveUser(id) : std::nullopt;
                out_ += "@" + (user ? user->displayName : std::string("Unknown"));
                return;
            }
            case MentionKind::Channel: {
                std::optional<ResolvedChannel> channel =
                    options_.resolveChannel ? options_.resolveChannel(id) : std::nullopt;
                out_ += "#" + (channel ? channel->name : std::string("deleted-channel"));
                // The voice marker is added only for a resolved channel, never for the
                // "deleted-channel" fallback.
                if (channel && channel->isVoice) {
                    out_ += " [voice]";
                }
                return;
            }
            case MentionKind::Role: {
                std::optional<ResolvedRole> role =
                    options_.resolveRole ? options_.resolveRole(id) : std::nullopt;
                out_ += "@" + (role ? role->name : std::string("deleted-role"));
                return;
            }
            case MentionKind::Command:
                // Command mentions print commandName and ignore the target id.
                out_ += "/" + node.commandName;
                return;
        }
    }

    void write(const TimestampNode& node) {
        if (!node.instant) {
            out_ += "Invalid date";
            return;
        }
        // The optional style letter becomes a one-character view. Without one, "g" is used, which
        // styleIndex, like any unlisted letter, reads as the short date-and-time style.
        std::string_view style = node.format ? std::string_view(&*node.format, 1) : std::string_view("g");
        out_ += formatTimestampDate(*node.instant, style, locale_, options_.utcNormalization);
    }

    // The minimal matcher set yields no other kinds; should one appear, its text is kept.
    void write(const FormattingNode& node) { write(node.children); }
    void write(const HeadingNode& node) { write(node.children); }
    void write(const LinkNode& node) { write(node.children); }
    void write(const ListNode& node) {
        for (const NodeList& item : node.items) {
            write(item);
        }
    }
    void write(const InlineCodeNode& node) { out_ += node.code; }
    void write(const MultiLineCodeNode& node) { out_ += node.code; }

    const RenderOptions& options_;
    std::string_view locale_;
    std::string out_;
};

}  // namespace

std::string renderMarkdownToPlainText(std::string_view markdown, const RenderOptions& options,
                                      std::string_view locale) {
    // `repaired` is declared here so that whatever `valid` views stays alive until the function
    // returns, including on the early return of the raw text.
    std::string repaired;
    std::string_view valid = validUtf8(markdown, repaired);
    std::optional<NodeList> nodes = parseValidMinimalMarkdown(valid);
    if (!nodes) {
        return std::string(valid);
    }
    PlainTextWriter writer(options, locale);
    writer.write(*nodes);
    return writer.take();
}

}  // namespace sw::render
