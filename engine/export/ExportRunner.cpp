#include "engine/export/ExportRunner.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "engine/discord/Snowflake.h"
#include "engine/discord/ThreadInclusion.h"
#include "engine/export/ChannelExportJob.h"
#include "engine/export/PartitionLimit.h"
#include "engine/export/documents/DocumentWriter.h"
#include "engine/export/media/AssetDownloader.h"
#include "engine/export/media/AssetLocalizer.h"
#include "engine/export/media/DocumentAssetResolver.h"
#include "engine/export/media/HttpAssetDownload.h"
#include "engine/export/media/SharedAssetFiles.h"
#include "engine/export/paths/OutputPath.h"
#include "engine/export/paths/PathArithmetic.h"
#include "engine/text/JsWhitespace.h"

namespace sw::exporter {

namespace {

constexpr Platform PLATFORM = detectPlatform();

std::string replaceSlashes(std::string bound) {
    for (char& c : bound) {
        if (c == '/') {
            c = '-';
        }
    }
    return bound;
}

NamingContext namingContext(const discord::ChannelRecord& channel, const ExportOptions& options) {
    NamingContext naming;
    naming.guildId = channel.guildId;
    naming.guildName = channel.guildName;
    naming.channelId = channel.id;
    naming.channelName = channel.name;
    naming.parentId = channel.parentId;
    naming.parentName = channel.parentName;
    if (channel.position) {
        naming.position = *channel.position;
    }
    naming.after = replaceSlashes(options.after);
    naming.before = replaceSlashes(options.before);
    return naming;
}

// The partition text each job gets: none, the whole message count in count mode, else the
// value as typed (a bare number then counts messages).
std::string partitionText(const ExportOptions& options, const std::optional<PartitionLimit>& limit) {
    if (!limit) {
        return {};
    }
    if (options.partitionMode == "count") {
        return std::to_string(limit->maxMessages);
    }
    return options.partitionValue;
}

discord::RateLimitPreference preferenceOf(std::string_view name) {
    if (name == "Burst") {
        return discord::RateLimitPreference::Burst;
    }
    if (name == "Disabled") {
        return discord::RateLimitPreference::Disabled;
    }
    return discord::RateLimitPreference::Optimal;
}

discord::TokenKind tokenKindOf(std::string_view tokenType) {
    return tokenType == "bot" ? discord::TokenKind::Bot : discord::TokenKind::User;
}

// One channel's export around its job: where its files go, its media, and publishing the parts.
class ChannelExport {
  public:
    ChannelExport(const ExportOptions& options, const ExportEnvironment& environment,
                  const DocumentFormat& format, std::string partitionLimit)
        : options_(options),
          environment_(environment),
          format_(format),
          partitionLimit_(std::move(partitionLimit)) {}

    struct Outcome {
        std::optional<ChannelResult> result;
        std::optional<std::string> error;
        bool cancelled = false;
    };

    Outcome run(const discord::ChannelRecord& channel, const ResolvedOutput& output,
                const JobProgress& onProgress) {
        const std::string documentDir = getDirectoryName(output.path);
        ChannelJobParams params;
        params.token = options_.token;
        params.tokenKind = tokenKindOf(options_.tokenType);
        params.rateLimit = preferenceOf(options_.rateLimit);
        params.channelId = channel.id;
        params.after = options_.after;
        params.before = options_.before;
        params.exportFormat = format_.code;
        params.locale = options_.locale;
        params.utcNormalization = options_.utcNormalization;
        params.reverseOrder = options_.reverseOrder;
        params.formatMarkdown = options_.formatMarkdown;
        params.messageFilter = options_.messageFilter;
        params.partitionLimit = partitionLimit_;
        params.downloadAssets = options_.downloadAssets;
        if (options_.downloadAssets) {
            params.resolveAssetUrl = mediaResolver(output.path, documentDir);
        }

        ChannelJobResult job = startExportJob(
            params, {environment_.api, environment_.cancellation, documentDir}, onProgress, sharedReads_);
        if (job.error) {
            return {std::nullopt, job.error, job.cancelled};
        }
        ChannelResult result{channel.id, channel.name, {}, {}, job.totalMessages};
        try {
            for (JobDocument& document : job.documents) {
                const std::string target =
                    output.isDirectory ? documentDir + (documentDir.empty() ? "" : "/") + document.fileName
                    : job.documents.size() == 1 ? output.path
                                                : insertPartIndex(output.path, document.fileName);
                document.file->publish(target);
                result.filePaths.push_back(target);
            }
        } catch (const ExportWriteError& error) {
            return {std::nullopt, std::string(error.what()), false};
        }
        result.filePath = result.filePaths.empty() ? std::string() : result.filePaths.front();
        return {std::move(result), std::nullopt, false};
    }

    // What the run's media could not do for its pages (files that stay on the network).
    std::vector<std::string> mediaWarnings() const { return sharedAssets_->warnings(); }

  private:
    AssetResolver mediaResolver(const std::string& outputPath, const std::string& documentDir) const {
        AssetDownloader::Options media;
        media.dir = resolveAssetsDirPath(options_.assetsDirPath, outputPath, directorySeparator(PLATFORM));
        media.reuse = options_.reuseAssets;
        media.separator = directorySeparator(PLATFORM);
        media.endpoints = environment_.api->endpoints;
        media.shared = sharedAssets_;
        media.fileExists = [](const std::string& path) {
            std::error_code error;
            return std::filesystem::exists(path, error);
        };
        const discord::Cancellation* cancellation = environment_.cancellation;
        media.download = httpAssetDownload(environment_.api->http, [cancellation] {
            return cancellation != nullptr && cancellation->cancelled();
        });
        return makeDocumentAssetResolver(std::make_shared<AssetDownloader>(std::move(media)), documentDir,
                                         isHtmlFormat(format_.code), PLATFORM);
    }

    const ExportOptions& options_;
    const ExportEnvironment& environment_;
    const DocumentFormat& format_;
    std::string partitionLimit_;
    std::shared_ptr<SharedReads> sharedReads_ = std::make_shared<SharedReads>();
    std::shared_ptr<SharedAssetFiles> sharedAssets_ = std::make_shared<SharedAssetFiles>();
};

// Refuses a run in which two channels would write the same file: the last would silently
// replace the others.
bool sharesAnOutputFile(const std::vector<ResolvedOutput>& outputs) {
    std::set<std::string> files;
    for (const ResolvedOutput& output : outputs) {
        if (!output.isDirectory && !files.insert(output.path).second) {
            return true;
        }
    }
    return false;
}

class Run {
  public:
    Run(const ExportOptions& options, const ExportEnvironment& environment,
        const ExportProgressCallback& onProgress)
        : options_(options), environment_(environment), onProgress_(onProgress) {}

    ExportResult run() {
        const DocumentFormat* format = formatByName(options_.format);
        if (format == nullptr) {
            result_.errors.push_back(std::string(UNKNOWN_FORMAT) + options_.format);
            return std::move(result_);
        }
        if (format->create == nullptr) {
            result_.errors.push_back(std::string(FORMAT_NOT_AVAILABLE));
            return std::move(result_);
        }
        if (text::trimJsWhitespace(options_.outputPath).empty()) {
            // Even for one channel: an empty path would put the document at the file system's root.
            result_.errors.push_back(std::string(OUTPUT_PATH_MISSING));
            return std::move(result_);
        }
        if (!resolveChannels()) {
            return std::move(result_);
        }
        std::vector<ResolvedOutput> outputs;
        for (const discord::ChannelRecord& channel : channels_) {
            outputs.push_back(
                resolveOutputFile(options_.outputPath, options_.format, namingContext(channel, options_)));
        }
        const OutputPathCheck check = validateOutputPath(options_.outputPath, channels_.size());
        if (!check.ok || sharesAnOutputFile(outputs)) {
            result_.warnings.clear();
            result_.errors.push_back(check.ok ? std::string(OUTPUT_PATH_SHARED) : check.message);
            return std::move(result_);
        }

        const std::optional<PartitionLimit> limit =
            partitionLimitFrom(options_.partitionMode, options_.partitionValue);
        ChannelExport exporter(options_, environment_, *format, partitionText(options_, limit));
        const std::size_t workers = std::min<std::size_t>(
            static_cast<std::size_t>(normalizeParallelLimit(static_cast<double>(options_.parallelLimit))),
            channels_.size());
        std::vector<std::thread> pool;
        for (std::size_t i = 0; i < workers; ++i) {
            pool.emplace_back([&] { work(exporter, outputs); });
        }
        for (std::thread& worker : pool) {
            worker.join();
        }
        for (std::string& warning : exporter.mediaWarnings()) {
            result_.warnings.push_back(std::move(warning));
        }
        return std::move(result_);
    }

  private:
    bool cancelled() const {
        return environment_.cancellation != nullptr && environment_.cancellation->cancelled();
    }

    bool resolveChannels() {
        discord::ExportChannelsRequest request;
        request.token = options_.token;
        request.tokenKind = tokenKindOf(options_.tokenType);
        request.preference = preferenceOf(options_.rateLimit);
        request.scope = options_.scope;
        request.catalogue = options_.allChannels;
        request.selected = options_.selectedChannels;
        request.threads = discord::parseThreadInclusion(options_.threadInclusionMode)
                              .value_or(discord::ThreadInclusion::None);
        if (!options_.after.empty()) {
            request.afterSnowflake = discord::dateToSnowflake(options_.after);
        }
        if (!options_.before.empty()) {
            request.beforeSnowflake = discord::dateToSnowflake(options_.before);
        }
        request.cancellation = environment_.cancellation;
        discord::Resolution resolution;
        try {
            resolution = discord::resolveExportChannels(environment_.api, request);
        } catch (const discord::OperationCancelled&) {
            return false;
        }
        channels_ = std::move(resolution.channels);
        result_.warnings = std::move(resolution.warnings);
        return !channels_.empty();
    }

    void work(ChannelExport& exporter, const std::vector<ResolvedOutput>& outputs) {
        for (std::size_t index = next_++; index < channels_.size(); index = next_++) {
            const discord::ChannelRecord& channel = channels_[index];
            if (cancelled()) {
                std::lock_guard lock(mutex_);
                result_.cancelled.push_back(channel.name);
                continue;
            }
            const auto report = [&](double fraction, std::uint64_t messages, bool finished) {
                if (!onProgress_) {
                    return;
                }
                ExportProgress progress;
                progress.channelId = channel.id;
                progress.channelName = channel.name;
                progress.channelFraction = fraction;
                progress.channelMessages = messages;
                progress.channelFinished = finished;
                progress.channelsTotal = channels_.size();
                progress.channelsFinished = finished_.load();
                progress.percent =
                    (static_cast<double>(progress.channelsFinished) + (finished ? 0.0 : fraction)) /
                    static_cast<double>(channels_.size()) * 100;
                progress.label = std::string(EXPORTING_LABEL) + channel.name;
                onProgress_(progress);
            };
            report(0, 0, false);
            ChannelExport::Outcome outcome;
            try {
                outcome = exporter.run(channel, outputs[index], [&](double fraction, std::uint64_t messages) {
                    report(fraction, messages, false);
                });
            } catch (const std::exception& error) {
                outcome.error = *error.what() != '\0' ? error.what() : std::string(JOB_FAILED);
            }
            {
                std::lock_guard lock(mutex_);
                if (outcome.result) {
                    if (outcome.result->count == 0) {
                        result_.warnings.push_back(channel.name + std::string(NO_MESSAGES_WARNING));
                    }
                    result_.count += outcome.result->count;
                    result_.files.insert(result_.files.end(), outcome.result->filePaths.begin(),
                                         outcome.result->filePaths.end());
                    result_.results.push_back(std::move(*outcome.result));
                } else if (outcome.cancelled) {
                    result_.cancelled.push_back(channel.name);
                } else {
                    result_.errors.push_back(channel.name + std::string(CHANNEL_ERROR_SEPARATOR) +
                                             *outcome.error);
                }
                ++finished_;
            }
            report(1, outcome.result ? outcome.result->count : 0, true);
        }
    }

    const ExportOptions& options_;
    const ExportEnvironment& environment_;
    const ExportProgressCallback& onProgress_;
    std::vector<discord::ChannelRecord> channels_;
    ExportResult result_;
    std::mutex mutex_;
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> finished_{0};
};

}  // namespace

ExportResult runExport(const ExportOptions& options, const ExportEnvironment& environment,
                       const ExportProgressCallback& onProgress) {
    return Run(options, environment, onProgress).run();
}

int normalizeParallelLimit(double value) {
    if (!std::isfinite(value)) {
        return 1;
    }
    return static_cast<int>(std::clamp(std::floor(value), 1.0, static_cast<double>(PARALLEL_LIMIT_MAX)));
}

int normalizeParallelLimit(std::string_view text) {
    const std::string trimmed(text::trimJsWhitespace(text));
    if (trimmed.empty()) {
        return 1;
    }
    char* end = nullptr;
    const double value = std::strtod(trimmed.c_str(), &end);
    return end == trimmed.c_str() + trimmed.size() ? normalizeParallelLimit(value) : 1;
}

}  // namespace sw::exporter
