#include "engine/render/markdown/StandardEmojiMatcher.h"

#include "engine/render/emoji/EmojiIndex.h"
#include "engine/render/emoji/RgiEmoji.h"
#include "engine/text/Utf8.h"

namespace sw::render {

MatchSearch StandardEmojiMatcher::search(const ParseContext&, const Segment& s, MatchMemo*) const {
    const EmojiIndex& index = emojiIndexMap();
    const std::size_t end = s.end();
    std::size_t validFrom = s.start;
    std::size_t at = s.start;
    const ByteSet& starts = *firstBytes();
    while (at < end) {
        // Most text is ASCII that no emoji starts with: skip it without asking the emoji set. An
        // ASCII keycap base (a digit, "#" or "*") starts an emoji only before a character beyond
        // ASCII, so runs of digits are skipped too.
        auto byte = static_cast<unsigned char>(s.source[at]);
        if (byte < 0x80 && (!starts.contains(byte) || at + 1 >= end ||
                            static_cast<unsigned char>(s.source[at + 1]) < 0x80)) {
            ++at;
            continue;
        }
        std::size_t length = rgiEmojiLengthAt(s.source, at);
        if (length == 0 || at + length > end) {
            at = text::nextUtf8Character(s.source, at);
            continue;
        }
        std::string_view sequence = s.source.substr(at, length);
        auto known = index.find(sequence);
        if (known == index.end()) {
            // A search that starts inside the unknown sequence could find a shorter one there.
            at += length;
            validFrom = at;
            continue;
        }
        return MatchSearch{Candidate{Segment{s.source, at, length}, {}, this}, validFrom, at};
    }
    return MatchSearch{std::nullopt, validFrom, std::string_view::npos};
}

const ByteSet* StandardEmojiMatcher::firstBytes() const {
    // Keycaps start with an ASCII digit, "#" or "*"; every other emoji with a multi-byte character.
    static const ByteSet bytes = [] {
        ByteSet set;
        for (unsigned char c : std::string_view("#*0123456789")) {
            set.set(c);
        }
        for (std::size_t lead = 0xC2; lead < 0xF5; ++lead) {
            set.set(lead);
        }
        return set;
    }();
    return &bytes;
}

const ByteSet* StandardEmojiMatcher::requiredBytes() const {
    // Every emoji, keycaps included, holds a character beyond ASCII.
    static const ByteSet bytes = [] {
        ByteSet set;
        for (std::size_t byte = 0x80; byte < 0x100; ++byte) {
            set.set(static_cast<unsigned char>(byte));
        }
        return set;
    }();
    return &bytes;
}

Node StandardEmojiMatcher::build(const ParseContext&, const Candidate& candidate) const {
    std::string_view sequence = candidate.segment.text();
    return EmojiNode{"", std::string(sequence), std::string(emojiIndexMap().at(sequence)), false};
}

}  // namespace sw::render
