/*
 * Collects the emoji a message text uses by running three scans over the same text: custom tags,
 * standard emoji sequences, then :short_name: codes. Each scan appends to one list in that order,
 * and extractInlineEmojis then keeps the first entry for each name. Standard and coded entries
 * both use the emoji's characters as their name, so an emoji written both ways appears once.
 */
#include "engine/render/message/InlineEmojis.h"

#include <unicode/utf8.h>

#include <set>

#include "engine/discord/CdnAddresses.h"
#include "engine/render/emoji/EmojiIndex.h"
#include "engine/render/emoji/RgiEmoji.h"
#include "engine/render/markdown/EmojiImageUrl.h"
#include "engine/render/markdown/JsPattern.h"
#include "engine/render/markdown/ValidUtf8.h"

namespace sw::render {
namespace {

// <:name:id> and <a:name:id>; the name is anything up to the next ":".
void addCustomEmojis(std::string_view text, const discord::Endpoints& endpoints,
                     std::vector<InlineEmoji>& out) {
    static const JsPattern custom("<a?:([^:]+):([0-9]+)>");
    PatternMatch match;
    for (std::size_t at = 0; custom.search(text, at, text.size(), match); at = match.end) {
        InlineEmoji emoji;
        emoji.id = std::string(match.group(text, 2));
        emoji.name = emoji.code = std::string(match.group(text, 1));
        // The match starts at "<", so a match that begins with "<a:" is the animated form.
        emoji.isAnimated = text.substr(match.start).starts_with("<a:");
        emoji.imageUrl = discord::customEmojiUrl(endpoints, emoji.id, emoji.isAnimated);
        out.push_back(std::move(emoji));
    }
}

// Standard emoji sequences that have a short name.
void addStandardEmojis(std::string_view text, std::vector<InlineEmoji>& out) {
    const EmojiIndex& names = emojiIndexMap();
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t length = rgiEmojiLengthAt(text, at);
        // No emoji starts here, so the scan steps forward one whole UTF-8 code point rather than
        // one byte, and the next lookup never starts inside a multi-byte character.
        if (length == 0) {
            auto next = static_cast<std::int32_t>(at);
            U8_FWD_1(text.data(), next, static_cast<std::int32_t>(text.size()));
            at = static_cast<std::size_t>(next);
            continue;
        }
        std::string_view sequence = text.substr(at, length);
        // A sequence that has no short name in the index is skipped, but it is still consumed
        // whole.
        if (auto known = names.find(sequence); known != names.end()) {
            out.push_back(InlineEmoji{"", std::string(sequence), std::string(known->second), false,
                                      getTwemojiUrl(sequence)});
        }
        at += length;
    }
}

// :short_name: codes of standard emoji (ASCII word characters only). A code whose name is not
// known is skipped whole, so its closing colon never opens the next one.
void addCodedEmojis(std::string_view text, std::vector<InlineEmoji>& out) {
    static const JsPattern coded(":([\\w_]+):");
    const EmojiIndex& emojis = emojiIndexReverseMap();
    PatternMatch match;
    for (std::size_t at = 0; coded.search(text, at, text.size(), match); at = match.end) {
        std::string_view name = match.group(text, 1);
        if (auto known = emojis.find(name); known != emojis.end()) {
            out.push_back(InlineEmoji{"", std::string(known->second), std::string(name), false,
                                      getTwemojiUrl(known->second)});
        }
    }
}

}  // namespace

std::vector<InlineEmoji> extractInlineEmojis(std::string_view text, const discord::Endpoints& endpoints) {
    std::string storage;
    text = validUtf8(text, storage);
    std::vector<InlineEmoji> found;
    addCustomEmojis(text, endpoints, found);
    addStandardEmojis(text, found);
    addCodedEmojis(text, found);
    std::vector<InlineEmoji> unique;
    std::set<std::string> names;
    // The custom scan runs first, so a custom emoji keeps its entry over a standard one with the
    // same name. For a standard emoji, the entry found as characters wins over its :code: form.
    for (auto& emoji : found) {
        if (names.insert(emoji.name).second) {
            unique.push_back(std::move(emoji));
        }
    }
    return unique;
}

}  // namespace sw::render
