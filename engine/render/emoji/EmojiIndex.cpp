#include "engine/render/emoji/EmojiIndex.h"

#include <iterator>

namespace sw::render {

namespace {

struct EmojiIndexRow {
    std::string_view key;
    std::string_view value;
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
            map.emplace(row.key, row.value);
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
            map.insert_or_assign(row.value, row.key);
        }
        return map;
    }();
    return index;
}

}  // namespace sw::render
