/*
 * Turns a parsed markdown tree into one line of text so tests can compare whole trees as strings.
 * dump on a node dispatches through a visitor with one overload per node kind. Kinds that hold
 * children call dump on their NodeList, which joins the parts with single spaces.
 */
#pragma once

#include <string>

#include "engine/render/markdown/MarkdownNode.h"

namespace sw::render::testing {

// A compact, readable form of a node tree for table-driven expectations:
//   "text"  bold(...)  h2(...)  list[(...)(...)]  list3[...] (numbered from 3)  code`x`  pre[lang]`x`
//   @user:1  @command/name:1  link<url>(...)
//   emoji[id|name|code|a]  time[ms|F]  time[invalid]
inline std::string dump(const NodeList& nodes);

inline std::string dump(const Node& node) {
    struct Visitor {
        std::string operator()(const TextNode& n) const {
            std::string out = "\"";
            for (char c : n.text) {
                // Newlines and carriage returns are escaped so a dump stays on one line; every
                // other byte, multi-byte UTF-8 included, is copied as is.
                out += c == '\n' ? std::string("\\n") : c == '\r' ? std::string("\\r") : std::string(1, c);
            }
            return out + "\"";
        }
        std::string operator()(const FormattingNode& n) const {
            // Indexed by the enum's value, so this order must follow the order of the formatting
            // kinds; a kind added there needs its name here.
            static const char* const NAMES[] = {"bold",    "italic", "underline", "strike",
                                                "spoiler", "quote",  "subtext"};
            return std::string(NAMES[static_cast<int>(n.formatting)]) + "(" + dump(n.children) + ")";
        }
        std::string operator()(const HeadingNode& n) const {
            return "h" + std::to_string(n.level) + "(" + dump(n.children) + ")";
        }
        std::string operator()(const ListNode& n) const {
            // start is set for lists numbered from a given value, which prints as list3 for a
            // start of 3.
            std::string out = n.start ? "list" + std::to_string(*n.start) + "[" : "list[";
            for (const NodeList& item : n.items) {
                out += "(" + dump(item) + ")";
            }
            return out + "]";
        }
        std::string operator()(const InlineCodeNode& n) const { return "code`" + n.code + "`"; }
        std::string operator()(const MultiLineCodeNode& n) const {
            return "pre[" + n.language + "]`" + n.code + "`";
        }
        std::string operator()(const MentionNode& n) const {
            static const char* const NAMES[] = {"everyone", "here", "user", "channel", "role", "command"};
            // A command name is added only when it is non-empty, and the target id only when
            // present, giving for example @command/name:1 or @everyone.
            return std::string("@") + NAMES[static_cast<int>(n.mentionKind)] +
                   (n.commandName.empty() ? "" : "/" + n.commandName) + (n.targetId ? ":" + *n.targetId : "");
        }
        std::string operator()(const LinkNode& n) const {
            return "link<" + n.url + ">(" + dump(n.children) + ")";
        }
        std::string operator()(const EmojiNode& n) const {
            return "emoji[" + n.id + "|" + n.name + "|" + n.code + (n.isAnimated ? "|a" : "") + "]";
        }
        std::string operator()(const TimestampNode& n) const {
            // A timestamp that could not be read has no instant and prints as time[invalid].
            if (!n.instant) {
                return "time[invalid]";
            }
            return "time[" + std::to_string(*n.instant) + (n.format ? std::string("|") + *n.format : "") +
                   "]";
        }
    };
    // The cast selects the variant base so that std::visit sees a std::variant.
    return std::visit(Visitor{}, static_cast<const Node::variant&>(node));
}

inline std::string dump(const NodeList& nodes) {
    // An empty list gives an empty string, and no space leads or trails.
    std::string out;
    for (const Node& node : nodes) {
        if (!out.empty()) {
            out += " ";
        }
        out += dump(node);
    }
    return out;
}

}  // namespace sw::render::testing
