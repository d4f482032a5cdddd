#include "engine/render/emoji/RgiEmoji.h"

#include <unicode/uniset.h>
#include <unicode/usetiter.h>
#include <unicode/utf8.h>

#include <array>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

namespace sw::render {

namespace {

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

// ICU's RGI_Emoji property split for quick lookups: the single code points, the multi-code-point
// sequences, and the code points any of them can start with.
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
            longest_ = std::max(longest_, static_cast<std::size_t>(sequence.countChar32()));
            sequences_.insert(std::move(utf8));
        }
        singles_.freeze();
        starts_.freeze();
        for (UChar32 c = 0; c < 0x80; ++c) {
            asciiStarts_[static_cast<std::size_t>(c)] = starts_.contains(c);
        }
    }

    std::size_t lengthAt(std::string_view text, std::size_t at) const {
        unsigned char lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x80 && !asciiStarts_[lead]) {
            return 0;
        }
        // Ends of the first `longest_` code points from `at`.
        std::vector<std::size_t> ends;
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
        auto length = static_cast<std::int32_t>(text.size());
        auto i = static_cast<std::int32_t>(at);
        UChar32 first = 0;
        while (i < length && ends.size() < longest_) {
            UChar32 c = 0;
            U8_NEXT(bytes, i, length, c);
            if (ends.empty()) {
                first = c;
            }
            ends.push_back(static_cast<std::size_t>(i));
        }
        if (!starts_.contains(first)) {
            return 0;
        }
        for (std::size_t n = ends.size(); n >= 2; --n) {
            if (sequences_.find(text.substr(at, ends[n - 1] - at)) != sequences_.end()) {
                return ends[n - 1] - at;
            }
        }
        return singles_.contains(first) ? ends[0] - at : 0;
    }

  private:
    icu::UnicodeSet singles_;
    icu::UnicodeSet starts_;
    std::unordered_set<std::string, TextHash, std::equal_to<>> sequences_;
    std::size_t longest_ = 1;
    std::array<bool, 0x80> asciiStarts_{};
};

}  // namespace

std::size_t rgiEmojiLengthAt(std::string_view text, std::size_t at) {
    static const RgiEmojiSet set;
    return at < text.size() ? set.lengthAt(text, at) : 0;
}

}  // namespace sw::render
