/*
 * Turns Discord's user and emoji fields into the strings documents show. It gives a four-digit
 * discriminator, an emoji's name or short code, and its image URL. Custom and standard emoji are
 * told apart by whether they carry an id.
 */
#include "engine/export/documents/MessageNames.h"

#include "engine/discord/CdnAddresses.h"
#include "engine/render/emoji/EmojiIndex.h"
#include "engine/render/markdown/EmojiImageUrl.h"

namespace sw::exporter {

namespace {

// An id that is present but empty counts as standard, so that emoji is looked up by its name.
bool isCustom(const model::Emoji& emoji) {
    return emoji.id && !emoji.id->empty();
}

}  // namespace

// Longer inputs are kept whole: "12345" stays "12345".
std::string padDiscriminator(std::string_view discriminator) {
    std::string digits(discriminator);
    if (digits.size() < 4) {
        digits.insert(0, 4 - digits.size(), '0');
    }
    return digits;
}

std::string emojiCode(const model::Emoji& emoji) {
    std::string name = emoji.name.value_or("");
    if (!isCustom(emoji)) {
        const render::EmojiIndex& index = render::emojiIndexMap();
        // A name missing from the index is returned unchanged.
        if (auto found = index.find(name); found != index.end()) {
            return std::string(found->second);
        }
    }
    return name;
}

std::string emojiImageUrl(const discord::Endpoints& endpoints, const model::Emoji& emoji) {
    if (isCustom(emoji)) {
        return discord::customEmojiUrl(endpoints, *emoji.id, emoji.animated.value_or(false));
    }
    return render::getTwemojiUrl(emoji.name.value_or(""));
}

}  // namespace sw::exporter
