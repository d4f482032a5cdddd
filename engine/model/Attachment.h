#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sw::model {

struct Attachment {
    // Bits of `flags`.
    static constexpr std::int64_t IS_THUMBNAIL = 1 << 1;  // the picture of a component, not a file of its own
    static constexpr std::int64_t IS_SPOILER = 1 << 3;

    std::string id;
    std::optional<std::string> filename;
    std::optional<std::int64_t> size;  // bytes
    std::optional<std::string> url;
    std::optional<std::string> proxy_url;
    std::optional<std::string> content_type;
    std::optional<std::string> description;  // alternative text
    std::optional<std::int64_t> flags;
};

}  // namespace sw::model
