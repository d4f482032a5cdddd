#include "engine/render/markdown/StandardEmojiMatcher.h"

#include "engine/render/emoji/EmojiIndex.h"
#include "engine/render/emoji/RgiEmoji.h"

namespace sw::render {

namespace {

std::size_t characterLength(unsigned char lead) {
    if (lead < 0x80) {
        return 1;
    }
    if (lead >= 0xF0) {
        return 4;
    }
    return lead >= 0xE0 ? 3 : 2;
}

}  // namespace

MatchSearch StandardEmojiMatcher::search(const ParseContext&, const Segment& s, MatchMemo*) const {
    const EmojiIndex& index = emojiIndexMap();
    const std::size_t end = s.end();
    std::size_t validFrom = s.start;
    std::size_t at = s.start;
    while (at < end) {
        std::size_t length = rgiEmojiLengthAt(s.source, at);
        if (length == 0 || at + length > end) {
            at += characterLength(static_cast<unsigned char>(s.source[at]));
            continue;
        }
        std::string_view sequence = s.source.substr(at, length);
        auto known = index.find(sequence);
        if (known == index.end()) {
            validFrom = at + 1;
            at += length;
            continue;
        }
        Segment matched{s.source, at, length};
        EmojiNode emoji{"", std::string(sequence), std::string(known->second), false};
        return MatchSearch{MatchResult{matched, Node{std::move(emoji)}}, validFrom, at};
    }
    return MatchSearch{std::nullopt, validFrom, std::string_view::npos};
}

}  // namespace sw::render
