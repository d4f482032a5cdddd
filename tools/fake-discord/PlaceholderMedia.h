#pragma once

#include <optional>
#include <string_view>

#include "tools/fake-discord/World.h"

namespace sw::fake {

// A small file for any path under the CDN's media folders (avatars, emojis, attachments ...), typed
// by its extension and different for every path, so media downloads work on generated worlds.
std::optional<CdnFile> placeholderMedia(std::string_view path);

}  // namespace sw::fake
