#include "engine/model/TextCut.h"

#include "engine/text/Utf8.h"

namespace sw::model {

namespace {

struct Step {
    std::size_t bytes;  // length of the character in UTF-8
    std::size_t units;  // its length in UTF-16
};

// The character at `pos`. A malformed sequence counts as one byte of one unit, as a decoder
// would turn it into one replacement character.
Step stepAt(std::string_view text, std::size_t pos) {
    const std::size_t length = text::utf8SequenceLength(text, pos);
    if (length == 0) {
        return {1, 1};
    }
    return {length, length == 4 ? 2u : 1u};
}

}  // namespace

std::size_t utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        Step s = stepAt(text, pos);
        pos += s.bytes;
        units += s.units;
    }
    return units;
}

CutText cutToUtf16Units(std::string_view text, std::size_t maxUnits) {
    std::size_t units = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        Step s = stepAt(text, pos);
        if (units + s.units > maxUnits) {
            return {text.substr(0, pos), true};
        }
        units += s.units;
        pos += s.bytes;
    }
    return {text, false};
}

}  // namespace sw::model
