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
#include "engine/discord/gateway/GatewayConnection.h"
#include "engine/export/ExportOptions.h"
#include "engine/messages/Message.h"

namespace sw::exporter {

// The files of one format of a channel, in part order.
struct FormatFiles {
    FormatId format;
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
    std::vector<messages::Message> warnings;
    std::vector<messages::Message> errors;
    std::vector<std::string> cancelled;  // names of the channels a cancel stopped or never started
    std::vector<std::string> upToDate;   // names of the channels with nothing new to write (sync, resume)
};

// Where a run is: the overall percentage and its label (the runner's own words), and the
// reporting channel's state, for front ends that show more than one bar.
struct ExportProgress {
    double percent = 0;       // (finished channels + this channel's fraction) / channels × 100
    messages::Message label;  // runner.exporting, with the channel name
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
    // Whether a bot reads members in batches through Discord's gateway (else one by one).
    bool memberGateway = true;
    discord::gateway::GatewayLimits gatewayLimits = {};
};

// Resolves the channels, checks the output path, and exports every channel, at most
// normalizeParallelLimit of them at once on worker threads sharing one queue and the token's
// shared REST client, and, for a bot, one gateway connection for members, closed when the run
// ends. Per-channel failures are gathered, never raised.
ExportResult runExport(const ExportOptions& options, const ExportEnvironment& environment,
                       const ExportProgressCallback& onProgress = {});

// How many channels run at once: a whole number from 1 to 16; text is read as a number; what is
// not a finite number gives 1.
int normalizeParallelLimit(double value);
int normalizeParallelLimit(std::string_view text);

inline constexpr int PARALLEL_LIMIT_MAX = 16;

}  // namespace sw::exporter
