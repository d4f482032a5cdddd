/*
 * Splits text into the words of the site's search. The text is composed to NFC, lowercased with
 * the root locale, then cut into runs of letters, marks, numbers and underscores. For example,
 * "Hello, Wörld_2!" gives "hello" and "wörld_2".
 */
#include "engine/archive/site/SiteWords.h"

#include <unicode/errorcode.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace sw::archive {

namespace {

bool isWordCharacter(UChar32 c) {
    return c == '_' || (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

}  // namespace

std::vector<std::string> siteWords(std::string_view text) {
    std::vector<std::string> words;
    icu::ErrorCode status;
    const icu::Normalizer2* composed = icu::Normalizer2::getNFCInstance(status);
    // If ICU cannot supply its normaliser or fails to normalise, no words are returned.
    if (status.isFailure()) {
        return words;
    }
    icu::UnicodeString source =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    icu::UnicodeString normal = composed->normalize(source, status);
    if (status.isFailure()) {
        return words;
    }
    normal.toLower(icu::Locale::getRoot());

    const int32_t length = normal.length();
    int32_t at = 0;
    while (at < length) {
        while (at < length && !isWordCharacter(normal.char32At(at))) {
            at = normal.moveIndex32(at, 1);
        }
        const int32_t start = at;
        std::size_t characters = 0;
        while (at < length && isWordCharacter(normal.char32At(at))) {
            at = normal.moveIndex32(at, 1);
            ++characters;
        }
        // A run longer than SITE_WORD_MAX_CHARACTERS code points is dropped whole rather than cut
        // short.
        if (characters > 0 && characters <= SITE_WORD_MAX_CHARACTERS) {
            std::string word;
            normal.tempSubStringBetween(start, at).toUTF8String(word);
            words.push_back(std::move(word));
        }
    }
    return words;
}

}  // namespace sw::archive
