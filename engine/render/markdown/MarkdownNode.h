#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sw::render {

// The tree that the markdown parser produces. Every string holds text, never HTML.

struct Node;
using NodeList = std::vector<Node>;

// Subtext is a line written "-# …", shown small.
enum class FormattingKind { Bold, Italic, Underline, Strikethrough, Spoiler, Quote, Subtext };
// Command is an application's slash command, written "</name:id>".
enum class MentionKind { Everyone, Here, User, Channel, Role, Command };

struct TextNode {
    std::string text;
    bool operator==(const TextNode&) const = default;
};

struct FormattingNode {
    FormattingKind formatting;
    NodeList children;
    bool operator==(const FormattingNode&) const = default;
};

struct HeadingNode {
    int level;  // 1, 2 or 3
    NodeList children;
    bool operator==(const HeadingNode&) const = default;
};

struct ListNode {
    std::vector<NodeList> items;
    std::optional<std::int64_t> start;  // the first number of a numbered list; none for bullets
    bool operator==(const ListNode&) const = default;
};

struct InlineCodeNode {
    std::string code;
    bool operator==(const InlineCodeNode&) const = default;
};

struct MultiLineCodeNode {
    std::string language;  // word characters after the opening fence, or empty
    std::string code;
    bool operator==(const MultiLineCodeNode&) const = default;
};

struct MentionNode {
    std::optional<std::string> targetId;  // none for @everyone and @here
    MentionKind mentionKind;
    std::string commandName;  // commands only: the name with its subcommands, as written
    bool operator==(const MentionNode&) const = default;
};

struct LinkNode {
    std::string url;
    NodeList children;
    bool operator==(const LinkNode&) const = default;
};

struct EmojiNode {
    std::string id;    // custom emoji id; empty for a standard emoji
    std::string name;  // custom emoji name, or the standard emoji's own characters
    std::string code;  // short name
    bool isAnimated = false;
    bool operator==(const EmojiNode&) const = default;
};

struct TimestampNode {
    std::optional<std::int64_t> instant;  // ms since the Unix epoch; none when invalid
    std::optional<char> format;           // t T d D f F; none for the default style
    bool operator==(const TimestampNode&) const = default;
};

struct Node : std::variant<TextNode, FormattingNode, HeadingNode, ListNode, InlineCodeNode, MultiLineCodeNode,
                           MentionNode, LinkNode, EmojiNode, TimestampNode> {
    using variant::variant;
    bool operator==(const Node&) const = default;
};

}  // namespace sw::render
