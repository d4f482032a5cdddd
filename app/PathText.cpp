/*
 * Converts between system paths and UTF-8 text, and checks UTF-8 with ICU's code-point macros.
 * replaceInvalidUtf8 swaps each ill-formed sequence for U+FFFD so the text can be shown. On
 * Windows the same repair runs before text becomes a path; elsewhere text and paths are the same
 * bytes.
 */
#include "app/PathText.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <vector>

// ICU's UTF-8 iteration macros are written with C casts.
#pragma GCC diagnostic ignored "-Wold-style-cast"

namespace sw::app {
namespace {

// ICU takes lengths as int32_t; texts beyond that are not paths.
int32_t icuLength(std::string_view text) {
    return static_cast<int32_t>(text.size());
}

std::string replaceInvalidUtf8(std::string_view bytes) {
    // Valid text, the usual case, is copied once without the per-character walk.
    if (isValidUtf8(bytes))
        return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    const int32_t length = icuLength(bytes);
    for (int32_t i = 0; i < length;) {
        const int32_t start = i;
        UChar32 c = 0;
        U8_NEXT(bytes.data(), i, length, c);
        // U8_NEXT advances past an ill-formed sequence and sets c negative. For example, "a\xFFb"
        // becomes "a", U+FFFD, "b".
        if (c < 0)
            out += "\xEF\xBF\xBD";
        else
            out.append(bytes.substr(static_cast<size_t>(start), static_cast<size_t>(i - start)));
    }
    return out;
}

}  // namespace

bool isUsableSystemPath(const std::filesystem::path& path) {
    // Searches the native string for a NUL of the native character type.
    return path.native().find(std::filesystem::path::value_type{}) ==
           std::filesystem::path::string_type::npos;
}

bool isValidUtf8(std::string_view bytes) {
    const int32_t length = icuLength(bytes);
    for (int32_t i = 0; i < length;) {
        UChar32 c = 0;
        U8_NEXT(bytes.data(), i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

std::string_view trimUnicodeWhiteSpace(std::string_view text) {
    const int32_t length = icuLength(text);
    int32_t begin = 0;
    while (begin < length) {
        int32_t next = begin;
        UChar32 c = 0;
        U8_NEXT(text.data(), next, length, c);
        // An ill-formed sequence stops trimming, just as a non-space character does. White space
        // here is Unicode's White_Space property, so no-break space and U+3000 are trimmed too.
        if (c < 0 || !u_isUWhiteSpace(c))
            break;
        begin = next;
    }
    int32_t end = length;
    while (end > begin) {
        int32_t previous = end;
        UChar32 c = 0;
        // U8_PREV is bounded by begin, so the backward scan never crosses the forward one. The
        // result is a view into text and is valid only as long as text is.
        U8_PREV(text.data(), begin, previous, c);
        if (c < 0 || !u_isUWhiteSpace(c))
            break;
        end = previous;
    }
    return text.substr(static_cast<size_t>(begin), static_cast<size_t>(end - begin));
}

#ifdef _WIN32
// Windows paths are UTF-16 and may hold unpaired surrogates; ICU's substitution handles those.
std::string pathToText(const std::filesystem::path& path) {
    const std::wstring& wide = path.native();
    // Each UTF-16 unit needs at most three UTF-8 bytes, and a surrogate pair (two units) needs
    // four, so this size always suffices.
    std::vector<char> buffer(wide.size() * 3 + 1);
    int32_t written = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strToUTF8WithSub(buffer.data(), static_cast<int32_t>(buffer.size()), &written,
                       reinterpret_cast<const UChar*>(wide.data()), static_cast<int32_t>(wide.size()), 0xFFFD,
                       nullptr, &status);
    if (U_FAILURE(status))
        return {};
    return std::string(buffer.data(), static_cast<size_t>(written));
}

std::filesystem::path textToPath(std::string_view text) {
    const std::string valid = replaceInvalidUtf8(text);
    // Going through u8string makes the path decode the text as UTF-8.
    return std::filesystem::path(std::u8string(valid.begin(), valid.end()));
}
#else
// Elsewhere a path is bytes; UTF-8 text is used as it stands.
std::string pathToText(const std::filesystem::path& path) {
    return replaceInvalidUtf8(path.native());
}

std::filesystem::path textToPath(std::string_view text) {
    return std::filesystem::path(std::string(text));
}
#endif

}  // namespace sw::app
