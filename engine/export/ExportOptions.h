#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/discord/ChannelRecord.h"
#include "engine/discord/ChannelResolution.h"
#include "engine/discord/RateLimitPreference.h"
#include "engine/discord/ThreadInclusion.h"
#include "engine/discord/TokenKind.h"
#include "engine/export/PartitionLimit.h"
#include "engine/export/documents/DocumentFormats.h"

namespace sw::exporter {

// One export as the user asked for it, in values: each front end reads its own texts into these
// once (see ExportOptionNames and the format table).
struct ExportOptions {
    std::string token;
    discord::TokenKind tokenKind = discord::TokenKind::User;
    std::vector<discord::ChannelRecord> allChannels;
    std::vector<discord::ChannelRecord> selectedChannels;
    // Rendered from one fetch of each channel, each once, in this order (none: plain text). With
    // several, a file path template takes each format's own extension.
    std::vector<FormatId> formats = {FormatId::Text};
    std::string outputPath;  // file or folder, with %-tokens
    std::string after;       // "YYYY/MM/DD HH:MM:SS", local time
    std::string before;
    std::string locale;
    bool reverseOrder = false;
    bool formatMarkdown = false;
    // CSV cells that a spreadsheet would read as a formula start with ' (see CsvWriter.h).
    bool csvForSpreadsheets = false;
    std::string messageFilter;
    PartitionMode partitionMode = PartitionMode::None;
    std::string partitionValue;
    bool utcNormalization = false;
    discord::RateLimitPreference rateLimit = discord::RateLimitPreference::Optimal;
    bool downloadAssets = false;
    bool reuseAssets = false;
    std::string assetsDirPath;
    discord::ThreadInclusion threadInclusion = discord::ThreadInclusion::None;
    int parallelLimit = 4;  // 1 to 16 (see normalizeParallelLimit)
    discord::ExportScope scope;
    // Only the messages after those already exported into the output folder, as new parts.
    bool sync = false;
    // Finish a run that was killed: finished channels are skipped, an unfinished one goes on from
    // its last finished part.
    bool resume = false;
    // Read the channels from this archive (its file, or the folder holding archive.sqlite)
    // instead of Discord: no request is made and no token is needed. Empty: from Discord.
    std::filesystem::path fromArchive;
    // For the pages of an archive site: the site's root as seen from the documents ("../"); the
    // HTML documents then carry the site's search box. Empty in every other export.
    std::string archiveSiteRoot;
};

}  // namespace sw::exporter
