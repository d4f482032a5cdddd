#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/model/Emoji.h"

namespace sw::model {

// A picture or file that a component shows: an address on the web, or "attachment://name" for a
// file of the message.
struct UnfurledMedia {
    std::optional<std::string> url;
    std::optional<std::string> proxy_url;
    std::optional<std::string> content_type;
};

// One picture of a media gallery.
struct GalleryItem {
    std::optional<UnfurledMedia> media;
    std::optional<std::string> description;
    std::optional<bool> spoiler;
};

struct SelectOption {
    std::optional<std::string> label;
    std::optional<Emoji> emoji;
};

// A message component. Rows hold buttons and select menus; messages flagged with
// Message::IS_COMPONENTS_V2 are laid out from containers, sections, text, galleries, files and
// separators instead of content and embeds. Only the fields that a document shows are read.
struct Component {
    static constexpr std::int64_t ACTION_ROW = 1;
    static constexpr std::int64_t BUTTON = 2;
    static constexpr std::int64_t STRING_SELECT = 3;
    static constexpr std::int64_t USER_SELECT = 5;
    static constexpr std::int64_t ROLE_SELECT = 6;
    static constexpr std::int64_t MENTIONABLE_SELECT = 7;
    static constexpr std::int64_t CHANNEL_SELECT = 8;
    static constexpr std::int64_t SECTION = 9;
    static constexpr std::int64_t TEXT_DISPLAY = 10;
    static constexpr std::int64_t THUMBNAIL = 11;
    static constexpr std::int64_t MEDIA_GALLERY = 12;
    static constexpr std::int64_t FILE = 13;
    static constexpr std::int64_t SEPARATOR = 14;
    static constexpr std::int64_t CONTAINER = 17;

    static constexpr std::int64_t PREMIUM_STYLE = 6;  // a button that offers an app's product

    std::optional<std::int64_t> type;
    std::optional<std::int64_t> style;  // 1–6 for buttons
    std::optional<std::string> label;
    std::optional<Emoji> emoji;
    std::optional<std::string> url;          // link buttons
    std::optional<std::string> placeholder;  // select menus
    std::vector<SelectOption> options;       // string select menus
    std::optional<std::string> content;      // text displays, in markdown
    std::optional<UnfurledMedia> media;      // thumbnails
    std::optional<std::string> description;  // thumbnails
    std::vector<GalleryItem> items;          // media galleries
    std::optional<UnfurledMedia> file;       // files
    std::optional<std::string> name;         // files
    std::optional<std::int64_t> size;        // files, bytes
    std::optional<bool> spoiler;
    std::optional<bool> divider;               // separators
    std::optional<std::int64_t> spacing;       // separators: 1 small, 2 large
    std::optional<std::int64_t> accent_color;  // containers
    std::vector<Component> components;         // the children of a row, section or container
    std::vector<Component> accessory;          // a section's thumbnail or button (at most one)
};

}  // namespace sw::model
