/*
 * Finds the page of a built site that holds a message. The folder must carry the site's mark file.
 * The channel's unsplit document is tried first, then its parts in order, until one holds the
 * message or a part is missing.
 */
#include "engine/archive/site/SitePageOfMessage.h"

#include <string>

#include "engine/archive/site/SiteFolder.h"
#include "engine/export/paths/JobFileName.h"
#include "engine/export/state/ExportedPage.h"

namespace sw::archive {

bool isArchiveSite(const std::filesystem::path& folder) {
    std::error_code error;
    // Any error while checking counts as no site.
    return std::filesystem::is_regular_file(folder / SITE_MARK_FILE, error);
}

std::optional<std::filesystem::path> findSitePage(const std::filesystem::path& site,
                                                  std::string_view channelId, std::string_view messageId) {
    if (!isArchiveSite(site)) {
        return std::nullopt;
    }
    // A channel's document is "<id>.html", or its parts "<id> [part 1].html", "<id> [part 2].html" …
    const std::string baseName = std::string(channelId) + ".html";
    const std::filesystem::path folder = site / "channels";
    const auto holds = [&messageId](const std::filesystem::path& page) {
        std::error_code error;
        return std::filesystem::is_regular_file(page, error) &&
               exporter::documentHoldsMessage(page, messageId);
    };
    if (holds(folder / baseName)) {
        return folder / baseName;
    }
    for (std::size_t part = 1;; ++part) {
        const std::filesystem::path page = folder / exporter::partFileName(baseName, part);
        std::error_code error;
        // Part 1 is tried even if absent. From part 2 on, the first missing part ends the search:
        // with parts 1 to 3, part 4 is missing and the result is none.
        if (part > 1 && !std::filesystem::exists(page, error)) {
            return std::nullopt;
        }
        if (holds(page)) {
            return page;
        }
    }
}

}  // namespace sw::archive
