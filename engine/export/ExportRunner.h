#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/discord/ApiContext.h"
#include "engine/discord/Cancellation.h"
#include "engine/discord/ChannelRecord.h"
#include "engine/discord/ChannelResolution.h"

namespace sw::exporter {

// One export as the user asked for it.
struct ExportOptions {
    std::string token;
    std::string tokenType = "user";  // "bot", anything else is a user token
    std::vector<discord::ChannelRecord> allChannels;
    std::vector<discord::ChannelRecord> selectedChannels;
    std::string format = "Text";  // a name of the format table
    // Several names of the format table, rendered from one fetch of each channel; when not empty
    // it replaces `format` (duplicates count once). A file path template then takes each format's
    // own extension.
    std::vector<std::string> formats;
    std::string outputPath;  // file or folder, with %-tokens
    std::string after;       // "YYYY/MM/DD HH:MM:SS", local time
    std::string before;
    std::string locale;
    bool reverseOrder = false;
    bool formatMarkdown = false;
    std::string messageFilter;
    std::string partitionMode = "none";  // "none", "count" or "size"
    std::string partitionValue;
    bool utcNormalization = false;
    std::string rateLimit = "Optimal";  // "Optimal", "Burst" or "Disabled"
    bool downloadAssets = false;
    bool reuseAssets = false;
    std::string assetsDirPath;
    std::string threadInclusionMode = "None";  // "None", "Active" or "All"
    int parallelLimit = 4;                     // 1 to 16 (see normalizeParallelLimit)
    discord::ExportScope scope;
    // Only the messages after those already exported into the output folder, as new parts.
    bool sync = false;
    // Finish a run that was killed: finished channels are skipped, an unfinished one goes on from
    // its last finished part.
    bool resume = false;
};

// The files of one format of a channel, in part order.
struct FormatFiles {
    std::string format;  // the format table's name
    std::vector<std::string> filePaths;
};

struct ChannelResult {
    std::string channelId;
    std::string channelName;
    std::string filePath;                // the first file written
    std::vector<std::string> filePaths;  // every file: format by format, each in part order
    std::uint64_t count = 0;
    std::vector<FormatFiles> formats;  // the same files by format, in the order the formats were asked
};

struct ExportResult {
    std::vector<std::string> files;  // channels in order of completion, parts in order
    std::uint64_t count = 0;
    std::vector<ChannelResult> results;
    std::vector<std::string> warnings;
    std::vector<std::string> errors;
    std::vector<std::string> cancelled;  // names of the channels a cancel stopped or never started
    std::vector<std::string> upToDate;   // names of the channels with nothing new to write (sync, resume)
};

// Where a run is: the overall percentage and its label (the runner's own words), and the
// reporting channel's state, for front ends that show more than one bar.
struct ExportProgress {
    double percent = 0;  // (finished channels + this channel's fraction) / channels × 100
    std::string label;   // "正在导出 " + channel name
    std::string channelId;
    std::string channelName;
    double channelFraction = 0;
    std::uint64_t channelMessages = 0;  // messages written so far
    bool channelFinished = false;
    std::size_t channelsFinished = 0;
    std::size_t channelsTotal = 0;
};
using ExportProgressCallback = std::function<void(const ExportProgress&)>;

// What a run needs besides the options: the Discord connection and the stop signal.
struct ExportEnvironment {
    std::shared_ptr<const discord::ApiContext> api;
    const discord::Cancellation* cancellation = nullptr;
};

// Resolves the channels, checks the output path, and exports every channel, at most
// normalizeParallelLimit of them at once on worker threads sharing one queue and the token's
// shared REST client. Per-channel failures are gathered, never raised.
ExportResult runExport(const ExportOptions& options, const ExportEnvironment& environment,
                       const ExportProgressCallback& onProgress = {});

// How many channels run at once: a whole number from 1 to 16; text is read as a number; what is
// not a finite number gives 1.
int normalizeParallelLimit(double value);
int normalizeParallelLimit(std::string_view text);

inline constexpr int PARALLEL_LIMIT_MAX = 16;

// The runner's fixed texts.
inline constexpr std::string_view EXPORTING_LABEL = "正在导出 ";
inline constexpr std::string_view NO_MESSAGES_WARNING = "：没有消息";
inline constexpr std::string_view CHANNEL_ERROR_SEPARATOR = "：";
inline constexpr std::string_view UNKNOWN_FORMAT = "未知的导出格式：";
inline constexpr std::string_view FORMATS_SHARE_A_FILE =
    "所选的几种格式会写入同一个文件（扩展名相同），请只保留其中一种：";
inline constexpr std::string_view SYNC_NEEDS_FORWARD_ORDER =
    "Sync adds the messages after the newest one exported, so it needs oldest-first order: drop --reverse "
    "(\"newest first\") or --sync.";
inline constexpr std::string_view RESERVED_DOCUMENT_NAME =
    "Scrollwise keeps this name for its own files (the export's state, unfinished parts, media folders); "
    "choose another output path: ";
inline constexpr std::string_view SYNC_OR_RESUME = "Sync and resume cannot be combined: choose one.";

}  // namespace sw::exporter
