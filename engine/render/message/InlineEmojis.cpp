#include "engine/render/message/InlineEmojis.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cctype>
#include <set>

#include "engine/render/emoji/EmojiIndex.h"
#include "engine/render/emoji/RgiEmoji.h"
#include "engine/render/markdown/EmojiImageUrl.h"
#include "engine/render/markdown/ValidUtf8.h"
#include "engine/render/message/CdnAddresses.h"

namespace sw::render {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// <:name:id> and <a:name:id>; the name is anything up to the next ":".
void addCustomEmojis(std::string_view text, const discord::Endpoints& endpoints,
                     std::vector<InlineEmoji>& out) {
    for (std::size_t at = text.find('<'); at != std::string_view::npos; at = text.find('<', at + 1)) {
        std::size_t i = at + 1;
        bool animated = text.substr(i, 2) == "a:";
        i += animated ? 2 : (text.substr(i, 1) == ":" ? 1 : 0);
        if (i == at + 1) {
            continue;
        }
        std::size_t nameEnd = text.find(':', i);
        if (nameEnd == std::string_view::npos || nameEnd == i) {
            continue;
        }
        std::size_t idEnd = nameEnd + 1;
        while (idEnd < text.size() && isDigit(text[idEnd])) {
            ++idEnd;
        }
        if (idEnd == nameEnd + 1 || idEnd >= text.size() || text[idEnd] != '>') {
            continue;
        }
        InlineEmoji emoji;
        emoji.id = std::string(text.substr(nameEnd + 1, idEnd - nameEnd - 1));
        emoji.name = emoji.code = std::string(text.substr(i, nameEnd - i));
        emoji.isAnimated = animated;
        emoji.imageUrl = customEmojiUrl(endpoints, emoji.id, animated);
        out.push_back(std::move(emoji));
        at = idEnd;
    }
}

// Standard emoji sequences that have a short name.
void addStandardEmojis(std::string_view text, std::vector<InlineEmoji>& out) {
    const EmojiIndex& names = emojiIndexMap();
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t length = rgiEmojiLengthAt(text, at);
        if (length == 0) {
            auto next = static_cast<std::int32_t>(at);
            U8_FWD_1(text.data(), next, static_cast<std::int32_t>(text.size()));
            at = static_cast<std::size_t>(next);
            continue;
        }
        std::string_view sequence = text.substr(at, length);
        if (auto known = names.find(sequence); known != names.end()) {
            out.push_back(InlineEmoji{"", std::string(sequence), std::string(known->second), false,
                                      getTwemojiUrl(sequence)});
        }
        at += length;
    }
}

// :short_name: codes of standard emoji (ASCII word characters only).
void addCodedEmojis(std::string_view text, std::vector<InlineEmoji>& out) {
    const EmojiIndex& emojis = emojiIndexReverseMap();
    std::size_t at = text.find(':');
    while (at != std::string_view::npos) {
        std::size_t end = at + 1;
        while (end < text.size() && isWordCharacter(text[end])) {
            ++end;
        }
        if (end == at + 1 || end >= text.size() || text[end] != ':') {
            at = text.find(':', at + 1);
            continue;
        }
        std::string_view name = text.substr(at + 1, end - at - 1);
        if (auto known = emojis.find(name); known != emojis.end()) {
            out.push_back(InlineEmoji{"", std::string(known->second), std::string(name), false,
                                      getTwemojiUrl(known->second)});
        }
        at = text.find(':', end + 1);  // a code's closing colon never opens the next one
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
    for (auto& emoji : found) {
        if (names.insert(emoji.name).second) {
            unique.push_back(std::move(emoji));
        }
    }
    return unique;
}

}  // namespace sw::render
