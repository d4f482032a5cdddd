#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sw::model {

struct Attachment {
    std::string id;
    std::optional<std::string> filename;
    std::optional<std::int64_t> size;  // bytes
    std::optional<std::string> url;
    std::optional<std::string> proxy_url;
    std::optional<std::string> content_type;
    std::optional<std::string> description;  // alternative text
};

}  // namespace sw::model
