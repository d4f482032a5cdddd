#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/discord/Cancellation.h"
#include "engine/export/documents/html/HtmlTheme.h"

namespace sw::archive {

struct SiteOptions {
    std::filesystem::path archive;  // the archive's .sqlite file, or the folder holding archive.sqlite
    std::filesystem::path outputDirectory;
    std::string locale;          // "" = en-US: the documents' dates and numbers, the site's texts
    std::string partitionLimit;  // "" none; else messages per part ("1000") or a size ("10mb")
    exporter::HtmlTheme theme = exporter::HtmlTheme::Dark;
};

// Called as the site is built: the fraction done (0 to 1), channels rendered, channels in all.
using SiteProgress =
    std::function<void(double fraction, std::size_t channelsDone, std::size_t channelsTotal)>;

// Writes a static site of the archive into the output folder, which opens from disk with neither
// server nor network:
//   index.html           guilds, categories, channels and threads with counts, dates and parts
//   channels/<id>.html   each channel as the HTML document, rendered by the export from the
//                        archive (parts "<id> [part 2].html" …), media in media/
//   site/                the search script and style sheet every page loads
//   search/              the search index (see SearchIndexWriter)
// The site is built beside the folder and moved into place when whole, so a failure or a cancel
// leaves the folder as it was. Every failure raises messages::MessageError: the archive's own
// refusals (archive.missing, archive.notAnArchive, archive.damaged, archive.newerVersion …), an
// unusable output folder (site.outputNotEmpty, site.outputNotFolder, site.outputUnwritable), a
// part size that cannot be read (site.badPartition), a channel that could not be rendered
// (site.notBuilt) and a cancel (rest.cancelled).
void buildSite(const SiteOptions& options, const SiteProgress& progress,
               const discord::Cancellation* cancellation);

}  // namespace sw::archive
