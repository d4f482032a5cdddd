#include "engine/render/emoji/RgiEmoji.h"

#include <unicode/uniset.h>
#include <unicode/usetiter.h>
#include <unicode/utf8.h>

#include <array>
#include <stdexcept>
#include <string>
#include <unordered_set>

namespace sw::render {

namespace {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

std::size_t utf8LeadByte(UChar32 c) {
    if (c < 0x80) {
        return static_cast<std::size_t>(c);
    }
    if (c < 0x800) {
        return 0xC0 | static_cast<std::size_t>(c >> 6);
    }
    if (c < 0x10000) {
        return 0xE0 | static_cast<std::size_t>(c >> 12);
    }
    return 0xF0 | static_cast<std::size_t>(c >> 18);
}

// ICU's RGI_Emoji property split for quick lookups: the single code points, the multi-code-point
// sequences with their prefixes, and the code points any of them can start with.
class RgiEmojiSet {
  public:
    RgiEmojiSet() {
        UErrorCode status = U_ZERO_ERROR;
        icu::UnicodeSet rgi(icu::UnicodeString(u"[:RGI_Emoji:]"), status);
        if (U_FAILURE(status)) {
            throw std::runtime_error(std::string("ICU has no RGI emoji set: ") + u_errorName(status));
        }
        icu::UnicodeSetIterator it(rgi);
        while (it.next()) {
            if (!it.isString()) {
                singles_.add(it.getCodepoint());
                starts_.add(it.getCodepoint());
                continue;
            }
            const icu::UnicodeString& sequence = it.getString();
            std::string utf8;
            sequence.toUTF8String(utf8);
            starts_.add(sequence.char32At(0));
            const UChar32 secondCodePoint = sequence.char32At(sequence.moveIndex32(0, 1));
            seconds_.add(secondCodePoint);
            secondLeadBytes_[utf8LeadByte(secondCodePoint)] = true;
            // Every proper prefix of two or more code points, so a search can stop early.
            for (std::int32_t end = sequence.moveIndex32(0, 2); end < sequence.length();
                 end = sequence.moveIndex32(end, 1)) {
                std::string prefix;
                sequence.tempSubString(0, end).toUTF8String(prefix);
                prefixes_.insert(std::move(prefix));
            }
            sequences_.insert(std::move(utf8));
        }
        singles_.freeze();
        starts_.freeze();
        seconds_.freeze();
        for (UChar32 c = 0; c < 0x80; ++c) {
            asciiStarts_[static_cast<std::size_t>(c)] = starts_.contains(c);
            asciiSingles_[static_cast<std::size_t>(c)] = singles_.contains(c);
        }
    }

    std::size_t lengthAt(std::string_view text, std::size_t at) const {
        unsigned char lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80 && !asciiStarts_[lead]) {
            return 0;
        }
        // Digits start keycap sequences and are common in text: one that is no emoji alone and
        // is not followed by a possible second code point starts nothing, and the sets need not
        // be asked.
        if (lead < 0x80 && !asciiSingles_[lead] &&
            (at + 1 >= text.size() || !secondLeadBytes_[static_cast<unsigned char>(text[at + 1])])) {
            return 0;
        }
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        auto length = static_cast<std::int32_t>(text.size());
        auto i = static_cast<std::int32_t>(at);
        UChar32 first = 0;
        U8_NEXT(bytes, i, length, first);
        if (!starts_.contains(first)) {
            return 0;
        }
        std::size_t longest = singles_.contains(first) ? static_cast<std::size_t>(i) - at : 0;
        // Extend one code point at a time while the text is still the start of some sequence.
        bool second = true;
        while (i < length) {
            UChar32 next = 0;
            U8_NEXT(bytes, i, length, next);
            if (second && !seconds_.contains(next)) {
                break;
            }
            second = false;
            std::string_view candidate = text.substr(at, static_cast<std::size_t>(i) - at);
            if (sequences_.find(candidate) != sequences_.end()) {
                longest = candidate.size();
            }
            if (prefixes_.find(candidate) == prefixes_.end()) {
                break;
            }
        }
        return longest;
    }

  private:
    icu::UnicodeSet singles_;
    icu::UnicodeSet starts_;
    icu::UnicodeSet seconds_;  // code points that follow the first one in some sequence
    std::unordered_set<std::string, TextHash, std::equal_to<>> sequences_;
    std::unordered_set<std::string, TextHash, std::equal_to<>> prefixes_;
    std::array<bool, 0x80> asciiStarts_{};
    std::array<bool, 0x80> asciiSingles_{};
    std::array<bool, 0x100> secondLeadBytes_{};  // the first UTF-8 byte of each of seconds_
};

}  // namespace

std::size_t rgiEmojiLengthAt(std::string_view text, std::size_t at) {
    static const RgiEmojiSet set;
    return at < text.size() ? set.lengthAt(text, at) : 0;
}

}  // namespace sw::render
