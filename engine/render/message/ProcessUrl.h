#pragma once

#include <optional>
#include <string>

namespace sw::render {

// Neutralises addresses that would run script when followed: "#" for javascript:, vbscript: and
// data:text/html; nullopt for an empty or absent address; anything else unchanged.
std::optional<std::string> processUrl(const std::optional<std::string>& url);

}  // namespace sw::render
