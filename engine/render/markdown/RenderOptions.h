#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/discord/Endpoints.h"
#include "engine/render/DefaultLocale.h"

namespace sw::render {

struct ResolvedUser {
    std::string displayName;
    std::string fullName;
};

struct ResolvedChannel {
    std::string name;
    bool isVoice = false;
};

struct ResolvedRole {
    std::string name;
    std::optional<std::string> color;  // "R, G, B" in decimal
};

// How markdown is rendered for one export (and, in HTML, one message). Absent resolvers make
// every mention fall back to its fixed text.
struct RenderOptions {
    std::string locale;  // BCP 47 tag for dates; empty means DEFAULT_LOCALE
    bool utcNormalization = false;
    std::function<std::optional<ResolvedUser>(std::string_view id)> resolveUser;
    std::function<std::optional<ResolvedChannel>(std::string_view id)> resolveChannel;
    std::function<std::optional<ResolvedRole>(std::string_view id)> resolveRole;
    // The address to use instead of a media address (a downloaded copy), or none to keep it.
    std::function<std::optional<std::string>(std::string_view url)> resolveAssetUrl;
    std::string cdnBase = discord::Endpoints{}.cdn;  // custom emoji images
};

// The locale for dates: `override` when given, else the options' own, else DEFAULT_LOCALE.
inline std::string_view chosenLocale(const RenderOptions& options, std::string_view override) {
    if (!override.empty()) {
        return override;
    }
    return options.locale.empty() ? DEFAULT_LOCALE : std::string_view(options.locale);
}

}  // namespace sw::render
