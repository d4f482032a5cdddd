#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sw::model {

struct StickerItem {
    std::string id;
    std::optional<std::string> name;
    std::optional<std::int64_t> format_type;  // 1 PNG, 2 APNG, 3 Lottie, 4 GIF
};

}  // namespace sw::model
