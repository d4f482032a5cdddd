/*
 * Builds two lookup maps, each once on first call, from one compiled-in table of string pairs:
 * forward keyed by each row's first string, reverse by its second. Entries are views into the
 * table's static strings, so nothing is copied and they stay valid.
 */
#include "engine/render/emoji/EmojiIndex.h"

#include <iterator>

namespace sw::render {

namespace {

struct EmojiIndexRow {
    const char* key;
    const char* value;
};

constexpr EmojiIndexRow EMOJI_INDEX_ROWS[] = {
#include "engine/render/emoji/EmojiTable.inc"
};

}  // namespace

const EmojiIndex& emojiIndexMap() {
    static const EmojiIndex index = [] {
        EmojiIndex map;
        map.reserve(std::size(EMOJI_INDEX_ROWS));
        for (const EmojiIndexRow& row : EMOJI_INDEX_ROWS) {
            // emplace keeps the first row when a key repeats.
            map.emplace(std::string_view(row.key), std::string_view(row.value));
        }
        return map;
    }();
    return index;
}

const EmojiIndex& emojiIndexReverseMap() {
    static const EmojiIndex index = [] {
        EmojiIndex map;
        map.reserve(std::size(EMOJI_INDEX_ROWS));
        for (const EmojiIndexRow& row : EMOJI_INDEX_ROWS) {
            // insert_or_assign lets the last row win on a repeated value.
            map.insert_or_assign(std::string_view(row.value), std::string_view(row.key));
        }
        return map;
    }();
    return index;
}

}  // namespace sw::render
