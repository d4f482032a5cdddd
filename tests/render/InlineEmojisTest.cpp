/*
 * Checks extractInlineEmojis, which lists the emojis in a text: custom <:name:id> and <a:name:id>
 * tags, standard emoji characters, and :shortcode: forms. expectEmojis compares each found entry's
 * id, name, code and animated flag in order, and tags any failure with the text.
 */
#include <gtest/gtest.h>

#include "engine/render/message/InlineEmojis.h"

using namespace sw::render;

namespace {

struct Expected {
    std::string id, name, code;
    bool isAnimated;
};

void expectEmojis(std::string_view text, const std::vector<Expected>& expected) {
    auto found = extractInlineEmojis(text, sw::discord::Endpoints());
    ASSERT_EQ(found.size(), expected.size()) << text;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(found[i].id, expected[i].id) << text;
        EXPECT_EQ(found[i].name, expected[i].name) << text;
        EXPECT_EQ(found[i].code, expected[i].code) << text;
        EXPECT_EQ(found[i].isAnimated, expected[i].isAnimated) << text;
    }
}

}  // namespace

// Custom tags come first, then standard emojis. :grinning: and the grinning character share a
// single entry. The second party tag is dropped even though its id differs.
TEST(InlineEmojis, CustomThenStandardThenCodedEachOnce) {
    expectEmojis(
        ":grinning: 😀 <a:party:12> <:party:34> <:blob:56>",
        {{"12", "party", "party", true}, {"56", "blob", "blob", false}, {"", "😀", "grinning", false}});
    expectEmojis("❤️ and ❤", {{"", "❤️", "heart", false}});  // the bare heart has no short name
    expectEmojis("👍🏽", {{"", "👍🏽", "thumbsup_tone3", false}});
    // Only primary short names count. Aliases, and a run where two names touch, stay text, which
    // leaves smile as the only match.
    expectEmojis(":satisfied: :nope:grinning: :+1: :smile:",
                 {{"", "😄", "smile", false}});  // aliases stay text
    // Tags with a missing id, a non-digit id or an empty name give nothing.
    expectEmojis("<:no_id:> <:x_y:12x> <::12>", {});
    expectEmojis("", {});
}

// The animated custom tag gets a .gif address under the given origin. The standard emoji gets a
// fixed twemoji CDN address named by its code points in hex, joined with hyphens.
TEST(InlineEmojis, ImageAddresses) {
    auto found = extractInlineEmojis("<a:party:12> 👨‍💻",
                                     sw::discord::Endpoints::forOrigin("http://127.0.0.1:9"));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].imageUrl, "http://127.0.0.1:9/emojis/12.gif");
    EXPECT_EQ(found[1].imageUrl,
              "https://cdn.jsdelivr.net/gh/twitter/twemoji@latest/assets/svg/1f468-200d-1f4bb.svg");
}
