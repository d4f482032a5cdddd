#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace sw::archive {

// Whether a folder holds a site that buildSite wrote.
bool isArchiveSite(const std::filesystem::path& folder);

// The page of the site in `site` that holds a message of a channel (or thread): channels/<id>.html
// or one of its parts. None when the folder holds no site or no page of the channel holds it.
std::optional<std::filesystem::path> findSitePage(const std::filesystem::path& site,
                                                  std::string_view channelId, std::string_view messageId);

}  // namespace sw::archive
