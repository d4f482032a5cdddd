#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sw::model {

struct EmbedAuthor {
    std::optional<std::string> name;
    std::optional<std::string> url;
    std::optional<std::string> icon_url;
    std::optional<std::string> proxy_icon_url;
};

// Thumbnail, image or video of an embed. `proxy_url` is Discord's cached copy, preferred for
// display; `url` stays the canonical address.
struct EmbedMedia {
    std::optional<std::string> url;
    std::optional<std::string> proxy_url;
    std::optional<std::int64_t> width;
    std::optional<std::int64_t> height;
};

struct EmbedFooter {
    std::optional<std::string> text;
    std::optional<std::string> icon_url;
    std::optional<std::string> proxy_icon_url;
};

struct EmbedField {
    std::optional<std::string> name;
    std::optional<std::string> value;
    std::optional<bool> inline_;  // Discord's `inline`, a C++ keyword
};

struct Embed {
    std::optional<std::string> type;  // rich, image, video, gifv, link, poll_result …
    std::optional<std::string> title;
    std::optional<std::string> url;
    std::optional<std::string> timestamp;  // ISO 8601
    std::optional<std::string> description;
    std::optional<std::int64_t> color;  // 24-bit RGB
    std::optional<EmbedAuthor> author;
    std::optional<EmbedMedia> thumbnail;
    std::optional<EmbedMedia> image;
    std::optional<EmbedMedia> video;
    std::optional<EmbedFooter> footer;
    std::vector<EmbedField> fields;
    // Never sent by Discord: set when several image embeds of one post are merged into this one.
    // Readers take `images` when it is not empty, else the single `image`.
    std::vector<EmbedMedia> images;
};

}  // namespace sw::model
