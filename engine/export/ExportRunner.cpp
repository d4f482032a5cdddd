/*
 * Runs a whole export. Run checks the options, reads the channel list from Discord or from an
 * archive, works out each channel's output for each format, and refuses a run where two documents
 * would land in one file. It then starts up to the parallel limit of worker threads; each takes
 * the next channel index from an atomic counter and hands that channel to the one shared
 * ChannelExport. ChannelExport plans each document format through an OutputTracker and opens each
 * store file once per path. It builds the job's parameters and media resolver, runs
 * startExportJob, then publishes the documents through the trackers. The member cache, gateway,
 * shared reads, asset files and store files live in ChannelExport for every channel of the run,
 * while the merged result is kept in Run under its mutex.
 */
#include "engine/export/ExportRunner.h"

#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "engine/archive/ArchiveFile.h"
#include "engine/archive/ArchiveReader.h"
#include "engine/discord/DiscordApi.h"
#include "engine/discord/Snowflake.h"
#include "engine/discord/gateway/ConnectGateway.h"
#include "engine/export/ChannelExportJob.h"
#include "engine/export/PartitionLimit.h"
#include "engine/export/documents/DocumentFormats.h"
#include "engine/export/media/ArchiveAssetCopy.h"
#include "engine/export/media/AssetDownloader.h"
#include "engine/export/media/AssetLocalizer.h"
#include "engine/export/media/DocumentAssetResolver.h"
#include "engine/export/media/HttpAssetDownload.h"
#include "engine/export/media/SharedAssetFiles.h"
#include "engine/export/paths/FileNames.h"
#include "engine/export/paths/FormatTemplate.h"
#include "engine/export/paths/JobFileName.h"
#include "engine/export/paths/OutputPath.h"
#include "engine/export/paths/PathArithmetic.h"
#include "engine/export/paths/ReservedFileNames.h"
#include "engine/export/source/ArchiveChannels.h"
#include "engine/export/source/ArchiveMessageSource.h"
#include "engine/export/state/OutputTracker.h"
#include "engine/export/state/RecordedOptions.h"
#include "engine/files/FileWriteError.h"
#include "engine/model/Snowflake.h"
#include "engine/text/JsWhitespace.h"

namespace sw::exporter {

namespace {

// Worked out at compile time; it gives the directory separator for media paths and the form of the
// HTML asset text.
constexpr Platform PLATFORM = detectPlatform();

// The name of a store's file in an output folder ("archive.sqlite").
constexpr std::string_view STORE_FILE_NAME = "archive";

// The bounds arrive as "YYYY/MM/DD HH:MM:SS"; turning each '/' into '-' keeps a bound used in a
// file name from being read as folders.
std::string replaceSlashes(std::string bound) {
    for (char& c : bound) {
        if (c == '/') {
            c = '-';
        }
    }
    return bound;
}

// The values the %-tokens of the output path template draw on. The position stays unset when the
// record has none, and the bounds carry dashes instead of slashes.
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
    // No limit means no partitioning, so the job gets empty text.
    if (!limit) {
        return {};
    }
    // In count mode the parsed count is written back as a plain number, e.g. a limit of 1000
    // messages gives "1000".
    if (options.partitionMode == PartitionMode::Count) {
        return std::to_string(limit->maxMessages);
    }
    return options.partitionValue;
}

// The job's own name of a channel's document, as the catalogue knows the channel.
JobFileNameParts jobFileNameParts(const discord::ChannelRecord& channel, const DocumentFormat& format,
                                  const ExportOptions& options) {
    // Direct messages carry no guild name. Unlike namingContext, the bounds are passed as typed,
    // slashes included.
    return JobFileNameParts{channel.isDirectMessage() ? std::nullopt : std::optional(channel.guildName),
                            channel.parentName,
                            channel.name,
                            channel.id,
                            std::string(format.extension),
                            options.after,
                            options.before};
}

// An empty folder gives the bare name: ("", "a.txt") gives "a.txt", and ("out", "a.txt") gives
// "out/a.txt".
std::string inFolder(const std::string& folder, const std::string& name) {
    return folder + (folder.empty() ? "" : "/") + name;
}

// The file a channel's document goes to: the output file, or in a folder the job's own name.
std::string documentPath(const ResolvedOutput& output, const discord::ChannelRecord& channel,
                         const DocumentFormat& format, const ExportOptions& options, bool partitioned) {
    // A file output gives every channel the same path; sharesAnOutputFile refuses that when there
    // is more than one channel.
    if (!output.isDirectory) {
        return output.path;
    }
    // When partitioned, PART_MARK_RESERVE characters are kept free in the name so that the part
    // mark still fits after shortening.
    return inFolder(
        getDirectoryName(output.path),
        getOutputFileName(jobFileNameParts(channel, format, options), partitioned ? PART_MARK_RESERVE : 0));
}

// The file of a store format (the archive): in a folder, the one ARCHIVE_FILE_NAME of the folder;
// else the given file, which must have the format's extension. Nothing for another file.
std::optional<std::string> storePath(const ResolvedOutput& output, const DocumentFormat& format) {
    // In a folder every channel shares one store file, named STORE_FILE_NAME plus the format's
    // extension.
    if (output.isDirectory) {
        return inFolder(getDirectoryName(output.path),
                        std::string(STORE_FILE_NAME) + "." + std::string(format.extension));
    }
    const std::string extension = "." + std::string(format.extension);
    // The path must be longer than the extension, so a name that is only the extension is refused.
    // With extension "sqlite", "out/x.sqlite" passes, but "out/x.db" gives nothing and the caller
    // reports runner.archiveFileName.
    if (output.path.size() > extension.size() && output.path.ends_with(extension)) {
        return output.path;
    }
    return std::nullopt;
}

// Where a sync or resume of a store goes on: after its newest message of the channel, when that
// lies inside the bounds; else ("") from the start bound.
std::string continuationWithin(const std::string& newestId, const std::string& after,
                               const std::string& before) {
    // All three ids are compared as numbers; the bounds are first turned into snowflakes.
    const std::optional<std::uint64_t> newest = model::snowflakeValue(newestId);
    const std::optional<std::uint64_t> from = model::snowflakeValue(discord::dateToSnowflake(after));
    const std::optional<std::uint64_t> to = model::snowflakeValue(discord::dateToSnowflake(before));
    // A newest id that does not parse, lies at or before the start, or lies at or past the end
    // gives "". With newest 500, start 100 and end 1000 the answer is "500"; with newest 50 it is
    // "". A bound with no value leaves that side open.
    if (!newest || (from && *newest <= *from) || (to && *newest >= *to)) {
        return {};
    }
    return newestId;
}

// The document path that names its default media folder ("{document}_Files"): the document's own
// name, which holds no time of day, so that a later export of the same days finds its media
// again; its names shortened as the document's are, so that the folder's name fits too.
std::string mediaFolderOwner(const ResolvedOutput& output, const discord::ChannelRecord& channel,
                             const DocumentFormat& format, const ExportOptions& options) {
    // Same name as the document's, but the shortening leaves room for MEDIA_FOLDER_SUFFIX rather
    // than for a part mark.
    if (output.isDirectory) {
        return inFolder(
            getDirectoryName(output.path),
            getOutputFileName(jobFileNameParts(channel, format, options), MEDIA_FOLDER_SUFFIX.size()));
    }
    // For a file output only the file name is shortened to fit the suffix; the folder is kept as
    // given.
    std::vector<std::string> name{std::filesystem::path(output.path).filename().string()};
    fitNameParts(name, MEDIA_FOLDER_SUFFIX.size());
    return inFolder(getDirectoryName(output.path), name.front());
}

// One channel's export around its job: where its files go, its media, and publishing the parts.
class ChannelExport {
  public:
    // `archive` none: the channels are read from Discord; else from the archive, and so are their
    // media.
    ChannelExport(const ExportOptions& options, const ExportEnvironment& environment,
                  std::vector<const DocumentFormat*> formats, std::string partitionLimit,
                  std::shared_ptr<archive::ArchiveReader> archive)
        : options_(options),
          environment_(environment),
          formats_(std::move(formats)),
          partitionLimit_(std::move(partitionLimit)),
          archive_(archive),
          source_(archive ? std::make_shared<ArchiveMessageSource>(std::move(archive)) : nullptr) {}

    // A channel's end. It holds a result on success, and upToDate may also be set when a sync
    // found nothing new. It holds an error, with cancelled set when the job was cancelled. It
    // holds upToDate alone when no output needed anything. Warnings are kept in every case.
    struct Outcome {
        std::optional<ChannelResult> result;
        std::optional<messages::Message> error;
        bool cancelled = false;
        bool upToDate = false;
        std::vector<messages::Message> warnings;
    };

    // `outputs` holds one output per format, in the order of the formats.
    Outcome run(const discord::ChannelRecord& channel, const std::vector<ResolvedOutput>& outputs,
                const JobProgress& onProgress) {
        // The formats' files differ only in their extension, so they share a folder and one media
        // folder, named after the first format's file.
        const std::string documentDir = getDirectoryName(outputs.front().path);
        // Reserved names are checked before any tracker or store is opened. Only file outputs are
        // checked, since names made inside a folder come from getOutputFileName.
        Outcome outcome;
        for (const ResolvedOutput& output : outputs) {
            const std::string name = std::filesystem::path(output.path).filename().string();
            if (!output.isDirectory && isReservedFileName(name)) {
                outcome.error = messages::Message("runner.reservedName", {{"name", name}});
                return outcome;
            }
        }
        // One record per format in the folder's state; a format whose output needs nothing more
        // (a finished one on resume) is left out of the job.
        std::vector<std::unique_ptr<OutputTracker>> trackers;
        // Kept parallel to trackers: formats[i] is the format of trackers[i], which the publishing
        // loop relies on.
        std::vector<const DocumentFormat*> formats;
        // Taken from the first plan that is not up to date; it gives the after/before used by
        // every format of the job.
        std::optional<OutputTracker::Plan> bounds;
        // The stores (the archive) hold what they were given and need no record of their own.
        std::vector<std::pair<const DocumentFormat*, std::shared_ptr<MessageStoreFile>>> stores;
        // outputs[i] must be the output of formats_[i]; both are in the order of the run's
        // formats.
        for (std::size_t i = 0; i < formats_.size(); ++i) {
            const ResolvedOutput& output = outputs[i];
            // Store formats get no tracker and are never up to date; they only need their file.
            if (formats_[i]->openStore != nullptr) {
                const std::optional<std::string> path = storePath(output, *formats_[i]);
                if (!path) {
                    outcome.error = messages::Message("runner.archiveFileName", {{"file", output.path}});
                    return outcome;
                }
                // Opening the store can throw; the failure becomes this channel's error.
                try {
                    stores.emplace_back(formats_[i], storeFile(*formats_[i], *path));
                } catch (const std::exception& error) {
                    outcome.error = messages::messageOf(error, messages::Message("job.failed"));
                    return outcome;
                }
                continue;
            }
            // prepare weighs the existing output against the bounds. Refuse stops the whole
            // channel, UpToDate drops just this format, and the plan's warnings are kept either
            // way.
            auto tracker = makeTracker(channel, *formats_[i], output);
            OutputTracker::Plan plan = tracker->prepare(options_.after, options_.before);
            outcome.warnings.insert(outcome.warnings.end(), plan.warnings.begin(), plan.warnings.end());
            if (plan.kind == OutputTracker::Plan::Kind::Refuse) {
                outcome.error = plan.refusal;
                return outcome;
            }
            if (plan.kind == OutputTracker::Plan::Kind::UpToDate) {
                continue;
            }
            // Only the first plan sets the bounds; later plans do not change them.
            if (!bounds) {
                bounds = plan;
            }
            trackers.push_back(std::move(tracker));
            formats.push_back(formats_[i]);
        }
        // Nothing to write: the channel is up to date, no job is started and no result is given.
        if (trackers.empty() && stores.empty()) {
            outcome.upToDate = true;
            return outcome;
        }
        // Only stores are left, so the job runs over the bounds as the user gave them.
        if (!bounds) {
            bounds = OutputTracker::Plan{};
            bounds->after = options_.after;
            bounds->before = options_.before;
        }
        ChannelJobParams params;
        params.token = options_.token;
        params.tokenKind = options_.tokenKind;
        params.rateLimit = options_.rateLimit;
        params.channelId = channel.id;
        params.after = bounds->after;
        params.before = bounds->before;
        // Only the document formats that survived the plans go in; store formats reach the job
        // through jobStores instead.
        params.formats.clear();
        for (const DocumentFormat* format : formats) {
            params.formats.push_back(format->id);
        }
        params.locale = options_.locale;
        params.utcNormalization = options_.utcNormalization;
        params.reverseOrder = options_.reverseOrder;
        params.formatMarkdown = options_.formatMarkdown;
        params.csvForSpreadsheets = options_.csvForSpreadsheets;
        params.messageFilter = options_.messageFilter;
        params.archiveSiteRoot = options_.archiveSiteRoot;
        params.partitionLimit = partitionLimit_;
        params.downloadAssets = options_.downloadAssets;
        // What the channel's media downloads could not store, and why.
        const auto mediaWarnings = std::make_shared<std::vector<messages::Message>>();
        // Without downloads resolveAssetUrl stays null and documents keep the remote addresses.
        if (options_.downloadAssets) {
            // Every format the job writes, the stores' included.
            std::vector<const DocumentFormat*> written = formats;
            for (const auto& store : stores) {
                written.push_back(store.first);
            }
            const auto asUrls = [](const DocumentFormat* format) { return format->mediaAsUrls; };
            // html is true when any written format takes media as addresses; mixed is true when
            // some but not all do. With HTML alone the resolver answers the HTML form directly.
            // With HTML and JSON it answers the plain form, and htmlAssetText converts that for
            // the HTML documents.
            const bool html = std::any_of(written.begin(), written.end(), asUrls);
            const bool mixed = html && !std::all_of(written.begin(), written.end(), asUrls);
            // The media folder is named after the first format's output, since every format shares
            // the document folder.
            params.resolveAssetUrl =
                mediaResolver(mediaFolderOwner(outputs.front(), channel, *formats_.front(), options_),
                              documentDir, html && !mixed, mediaWarnings);
            if (mixed) {
                params.htmlAssetText = [](const std::string& url, const std::string& answer) {
                    return htmlAssetText(url, answer, PLATFORM);
                };
            }
        }

        // Each tracker watches the job's output as it is written.
        std::vector<JobOutputObserver*> observers;
        for (const std::unique_ptr<OutputTracker>& tracker : trackers) {
            observers.push_back(tracker.get());
        }
        // The writers must outlive startExportJob, because each JobStore holds a raw pointer into
        // this vector.
        std::vector<std::unique_ptr<MessageStore>> writers;
        std::vector<JobStore> jobStores;
        for (const auto& [format, file] : stores) {
            writers.push_back(file->writer());
            JobStore& store = jobStores.emplace_back(JobStore{format->reads, writers.back().get(), {}});
            // Only a forward sync or resume continues a store after its newest stored message;
            // otherwise the store receives messages from the start bound.
            if ((options_.sync || options_.resume) && !options_.reverseOrder) {
                store.continueAfter =
                    continuationWithin(file->newestMessageId(channel.id), bounds->after, bounds->before);
            }
        }
        // The member cache, gateway, message source (null when reading Discord) and shared reads
        // are the same objects for every channel of the run.
        ChannelJobResult job =
            startExportJob(params,
                           {environment_.api, environment_.cancellation, documentDir, std::move(observers),
                            memberCache_, std::move(jobStores), memberGateway_, source_},
                           onProgress, sharedReads_);
        // Media warnings are passed on even when the job failed.
        outcome.warnings.insert(outcome.warnings.end(), mediaWarnings->begin(), mediaWarnings->end());
        // On failure every tracker abandons its output and nothing is published.
        if (job.error) {
            for (const std::unique_ptr<OutputTracker>& tracker : trackers) {
                tracker->abandon();
            }
            outcome.error = job.error;
            outcome.cancelled = job.cancelled;
            return outcome;
        }
        // One FormatFiles entry per asked format, in the order of formats_, so formatIndex finds a
        // format's entry. Store files are listed before any document.
        ChannelResult result{channel.id, channel.name, {}, {}, job.totalMessages, {}};
        for (const DocumentFormat* format : formats_) {
            result.formats.push_back({format->id, {}});
        }
        for (const auto& [format, file] : stores) {
            // A store's file is listed even when this channel added no message to it.
            result.formats[formatIndex(format->id)].filePaths.push_back(file->path().string());
            result.filePaths.push_back(file->path().string());
        }
        try {
            // Each format's documents are moved out of job.documents by matching id, then handed
            // to its tracker.
            for (std::size_t i = 0; i < trackers.size(); ++i) {
                std::vector<JobDocument> documents;
                for (JobDocument& document : job.documents) {
                    if (document.format == formats[i]->id) {
                        documents.push_back(std::move(document));
                    }
                }
                // finish publishes the documents and gives back the paths it put in place; it also
                // receives the job's newest message id.
                std::vector<std::string> published = trackers[i]->finish(documents, job.newestMessageId);
                FormatFiles& files = result.formats[formatIndex(formats[i]->id)];
                files.filePaths.insert(files.filePaths.end(), published.begin(), published.end());
                result.filePaths.insert(result.filePaths.end(), published.begin(), published.end());
            }
        } catch (const files::FileWriteError& error) {
            // The channel's documents go together: none stays when one cannot be put in place.
            for (const std::string& published : result.filePaths) {
                if (std::any_of(stores.begin(), stores.end(),
                                [&](const auto& store) { return store.second->path() == published; })) {
                    continue;  // a store is shared with other channels and keeps what it holds
                }
                std::error_code ignored;
                std::filesystem::remove(published, ignored);
            }
            for (const std::unique_ptr<OutputTracker>& tracker : trackers) {
                tracker->abandon();
            }
            outcome.error = messages::plainMessage(error.what());
            return outcome;
        }
        // When a store was written, its path comes first and becomes filePath.
        result.filePath = result.filePaths.empty() ? std::string() : result.filePaths.front();
        // A sync that published no document and stored no message found nothing new.
        const bool documentsPublished = result.filePaths.size() > stores.size();
        outcome.upToDate = options_.sync && !documentsPublished && (stores.empty() || job.totalMessages == 0);
        outcome.result = std::move(result);
        return outcome;
    }

    // What the run's media could not do for its pages (files that stay on the network).
    std::vector<messages::Message> mediaWarnings() const { return sharedAssets_->warnings(); }

    // Closes the run's gateway connection; true when the gateway was given up during the run.
    bool closeMemberGateway() {
        // There is no gateway for user tokens, archive reads, or when the environment offers none.
        if (!memberGateway_) {
            return false;
        }
        // fellBack can only be read once the connection is closed.
        memberGateway_->close();
        return memberGateway_->fellBack();
    }

  private:
    // The key names this output's record in the folder's state: the channel, the format label, the
    // target file name (empty for a folder output) and the recorded options.
    std::unique_ptr<OutputTracker> makeTracker(const discord::ChannelRecord& channel,
                                               const DocumentFormat& format, const ResolvedOutput& output) {
        const std::string documentDir = getDirectoryName(output.path);
        OutputRecord key;
        key.channelId = channel.id;
        key.channelName = channel.name;
        key.format = std::string(format.label);
        key.target =
            output.isDirectory ? std::string() : std::filesystem::path(output.path).filename().string();
        key.options = recordedOptions(format, options_, partitionLimit_);
        return std::make_unique<OutputTracker>(
            stateStore_, documentDir, std::move(key), runMode(),
            [output, documentDir](const std::string& fileName) {
                return output.isDirectory ? documentDir + (documentDir.empty() ? "" : "/") + fileName
                                          : insertPartIndex(output.path, fileName);
            });
    }

    // A store's file, opened once for the run.
    std::shared_ptr<MessageStoreFile> storeFile(const DocumentFormat& format, const std::string& path) {
        // Worker threads call run at once. Keying by path lets channels that name the same store
        // file share one open file.
        std::lock_guard lock(storesMutex_);
        std::shared_ptr<MessageStoreFile>& file = storeFiles_[path];
        if (!file) {
            // A folder that cannot be made leaves the store's own error to say so.
            std::error_code ignored;
            // The parent folder is made first; a failure is ignored so that openStore reports it.
            std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
            file = format.openStore(path);
        }
        return file;
    }

    // Throws for an id not among the run's formats, which the result's entries could not hold.
    std::size_t formatIndex(FormatId id) const {
        for (std::size_t i = 0; i < formats_.size(); ++i) {
            if (formats_[i]->id == id) {
                return i;
            }
        }
        throw std::logic_error("a document of a format that was not asked for");
    }

    // Resume takes precedence over sync here; Run::run already refuses the two together.
    RunMode runMode() const {
        return options_.resume ? RunMode::Resume : options_.sync ? RunMode::Sync : RunMode::Plain;
    }

    // A new resolver per channel; every channel's resolver shares sharedAssets_, the
    // SharedAssetFiles that mediaWarnings reads after the workers end.
    AssetResolver mediaResolver(const std::string& outputPath, const std::string& documentDir, bool html,
                                std::shared_ptr<std::vector<messages::Message>> warnings) const {
        AssetDownloader::Options media;
        media.dir = resolveAssetsDirPath(options_.assetsDirPath, outputPath, directorySeparator(PLATFORM));
        media.reuse = options_.reuseAssets;
        media.separator = directorySeparator(PLATFORM);
        media.endpoints = environment_.api->endpoints;
        // With the page mirror cleared, page assets are looked up under their own addresses in the
        // archive.
        if (archive_) {
            // Nothing is fetched: the page files are looked up in the archive by their own addresses.
            media.endpoints.pageAssetMirror.clear();
        }
        media.shared = sharedAssets_;
        media.fileExists = [](const std::string& path) {
            std::error_code error;
            return std::filesystem::exists(path, error);
        };
        const discord::Cancellation* cancellation = environment_.cancellation;
        // Equal warnings are kept once per channel.
        const auto warn = [warnings](messages::Message warning) {
            if (std::find(warnings->begin(), warnings->end(), warning) == warnings->end()) {
                warnings->push_back(std::move(warning));
            }
        };
        // Archive runs copy media out of the archive; other runs download over HTTP and stop when
        // the run is cancelled.
        media.download =
            archive_
                ? archiveAssetCopy(archive_, media.endpoints, warn)
                : httpAssetDownload(
                      environment_.api->http,
                      [cancellation] { return cancellation != nullptr && cancellation->cancelled(); }, warn);
        return makeDocumentAssetResolver(std::make_shared<AssetDownloader>(std::move(media)), documentDir,
                                         html, PLATFORM);
    }

    // The gateway is a bot's road; a user token reads members one by one.
    std::shared_ptr<MemberGateway> openedMemberGateway() const {
        // Only a bot token reading Discord, with a gateway offered by the environment, gets one.
        if (options_.tokenKind != discord::TokenKind::Bot || !environment_.memberGateway ||
            !options_.fromArchive.empty()) {
            return nullptr;
        }
        // The gateway is given a function that connects; each call builds its own DiscordApi from
        // the options. It captures this, so the ChannelExport must outlive its use.
        return std::make_shared<MemberGateway>([this] {
            const discord::DiscordApi api(environment_.api, options_.token, options_.rateLimit,
                                          options_.tokenKind, environment_.cancellation);
            return discord::gateway::connectGateway(api, environment_.api->endpoints, options_.token,
                                                    environment_.gatewayLimits, environment_.cancellation);
        });
    }

    // Held by reference: the options and the environment must outlive the ChannelExport.
    const ExportOptions& options_;
    const ExportEnvironment& environment_;
    std::vector<const DocumentFormat*> formats_;
    std::string partitionLimit_;
    std::shared_ptr<archive::ArchiveReader> archive_;
    std::shared_ptr<const MessageSource> source_;
    std::shared_ptr<SharedReads> sharedReads_ = std::make_shared<SharedReads>();
    std::shared_ptr<MemberCache> memberCache_ = std::make_shared<MemberCache>();
    // Initialised by openedMemberGateway, which reads options_ and environment_; they are declared
    // above, so they are set first. Moving this member above them would break that.
    std::shared_ptr<MemberGateway> memberGateway_ = openedMemberGateway();
    ExportStateStore stateStore_;
    std::shared_ptr<SharedAssetFiles> sharedAssets_ = std::make_shared<SharedAssetFiles>();
    // Guards storeFiles_ against workers opening stores at once.
    std::mutex storesMutex_;
    std::map<std::string, std::shared_ptr<MessageStoreFile>> storeFiles_;
};

// Refuses a run in which two channels would write the same file: the last would silently
// replace the others. `outputs` holds each channel's outputs, one per format.
bool sharesAnOutputFile(const std::vector<discord::ChannelRecord>& channels,
                        const std::vector<std::vector<ResolvedOutput>>& outputs,
                        const std::vector<const DocumentFormat*>& formats, const ExportOptions& options,
                        bool partitioned) {
    // Paths are gathered in a set; the first one inserted twice answers true. A file output
    // "out.txt" with two channels gives "out.txt" for both, so the second insert fails.
    std::set<std::string> files;
    for (std::size_t channel = 0; channel < outputs.size(); ++channel) {
        for (std::size_t format = 0; format < formats.size(); ++format) {
            if (formats[format]->openStore != nullptr) {
                continue;  // one store holds every channel
            }
            if (!files
                     .insert(documentPath(outputs[channel][format], channels[channel], *formats[format],
                                          options, partitioned))
                     .second) {
                return true;
            }
        }
    }
    return false;
}

// The formats of a run, each once, in the order asked for; plain text when none is.
std::vector<const DocumentFormat*> runFormats(const ExportOptions& options) {
    // Duplicates are dropped by comparing format pointers, so {Html, Text, Html} becomes {Html,
    // Text}.
    std::vector<const DocumentFormat*> formats;
    for (const FormatId id : options.formats.empty() ? std::vector{FormatId::Text} : options.formats) {
        const DocumentFormat* format = &documentFormat(id);
        if (std::find(formats.begin(), formats.end(), format) == formats.end()) {
            formats.push_back(format);
        }
    }
    return formats;
}

// Two formats with one extension (the HTML themes) would write one channel's two documents to
// the same file; the names of such formats, or nothing.
std::optional<std::string> formatsSharingAnExtension(const std::vector<const DocumentFormat*>& formats) {
    // Only the first pair found is named, its labels joined by "、".
    for (std::size_t i = 0; i < formats.size(); ++i) {
        for (std::size_t j = i + 1; j < formats.size(); ++j) {
            if (formats[i]->extension == formats[j]->extension) {
                return std::string(formats[i]->label) + "、" + std::string(formats[j]->label);
            }
        }
    }
    return std::nullopt;
}

// One export run, used once by runExport; it owns the channel list, the merged result and the
// workers' shared counters.
class Run {
  public:
    Run(const ExportOptions& options, const ExportEnvironment& environment,
        const ExportProgressCallback& onProgress)
        : options_(options), environment_(environment), onProgress_(onProgress) {}

    // The checks that need no channel come first, so a bad request is refused before Discord or
    // the archive is asked for anything.
    ExportResult run() {
        const std::vector<const DocumentFormat*> formats = runFormats(options_);
        if (const std::optional<std::string> shared = formatsSharingAnExtension(formats)) {
            result_.errors.push_back(messages::Message("runner.formatsShareAFile", {{"formats", *shared}}));
            return std::move(result_);
        }
        // Sync cannot be combined with resume, or with reverse order.
        if (options_.sync && (options_.resume || options_.reverseOrder)) {
            result_.errors.push_back(
                messages::Message(options_.resume ? "runner.syncOrResume" : "runner.syncNeedsForwardOrder"));
            return std::move(result_);
        }
        // A path of only whitespace counts as empty.
        if (text::trimJsWhitespace(options_.outputPath).empty()) {
            // Even for one channel: an empty path would put the document at the file system's root.
            result_.errors.push_back(messages::Message("paths.outputMissing"));
            return std::move(result_);
        }
        // On failure result_ carries the errors or warnings that explain it; a cancelled channel
        // read leaves it empty.
        if (!resolveChannels()) {
            return std::move(result_);
        }
        std::vector<std::vector<ResolvedOutput>> outputs;
        for (const discord::ChannelRecord& channel : channels_) {
            std::vector<ResolvedOutput>& channelOutputs = outputs.emplace_back();
            // With several formats the template is turned into one per format's extension, so
            // their files differ.
            for (const DocumentFormat* format : formats) {
                const std::string pathTemplate =
                    formats.size() > 1 ? templateForFormat(options_.outputPath, format->extension)
                                       : options_.outputPath;
                channelOutputs.push_back(
                    resolveOutputFile(pathTemplate, format->extension, namingContext(channel, options_)));
            }
        }
        const std::optional<PartitionLimit> limit =
            partitionLimitFrom(options_.partitionMode, options_.partitionValue);
        // Every channel may go into one store's file; documents need a file each.
        const bool onlyStores = std::all_of(formats.begin(), formats.end(), [](const DocumentFormat* format) {
            return format->openStore != nullptr;
        });
        const OutputPathCheck check =
            validateOutputPath(options_.outputPath, onlyStores ? 1 : channels_.size());
        // Warnings from channel resolution are dropped so that the refusal stands alone.
        if (!check.ok || sharesAnOutputFile(channels_, outputs, formats, options_, limit.has_value())) {
            result_.warnings.clear();
            result_.errors.push_back(check.ok ? messages::Message("paths.outputShared") : check.message);
            return std::move(result_);
        }

        ChannelExport exporter(options_, environment_, formats, partitionText(options_, limit), archive_);
        // At least one worker: the limit is at least 1, and resolveChannels succeeded only with
        // channels. There are never more workers than channels.
        const std::size_t workers = std::min<std::size_t>(
            static_cast<std::size_t>(normalizeParallelLimit(static_cast<double>(options_.parallelLimit))),
            channels_.size());
        std::vector<std::thread> pool;
        for (std::size_t i = 0; i < workers; ++i) {
            // The workers capture by reference; exporter and outputs live until every worker has
            // joined.
            pool.emplace_back([&] { work(exporter, outputs); });
        }
        for (std::thread& worker : pool) {
            worker.join();
        }
        // Read only after the joins, when no worker can add to them.
        for (messages::Message& warning : exporter.mediaWarnings()) {
            result_.warnings.push_back(std::move(warning));
        }
        // Closing the gateway also says whether member reads fell back to one by one.
        if (exporter.closeMemberGateway()) {
            result_.warnings.push_back(messages::Message("runner.membersOneByOne"));
        }
        return std::move(result_);
    }

  private:
    bool cancelled() const {
        return environment_.cancellation != nullptr && environment_.cancellation->cancelled();
    }

    // Discord reads take the bounds as snowflakes; an empty bound is left unset.
    bool resolveChannels() {
        if (!options_.fromArchive.empty()) {
            return resolveArchiveChannels();
        }
        discord::ExportChannelsRequest request;
        request.token = options_.token;
        request.tokenKind = options_.tokenKind;
        request.preference = options_.rateLimit;
        request.scope = options_.scope;
        request.catalogue = options_.allChannels;
        request.selected = options_.selectedChannels;
        request.threads = options_.threadInclusion;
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
        // No channel to export counts as failure.
        return !channels_.empty();
    }

    // The channels of the archive the run reads from, which is its source.
    bool resolveArchiveChannels() {
        // The file itself, or the archive.sqlite inside the given folder.
        const std::filesystem::path file = archive::archiveFileAt(options_.fromArchive);
        std::vector<archive::ArchivedChannelRow> rows;
        try {
            archive_ = std::make_shared<archive::ArchiveReader>(file);
            rows = archive_->channels();
        } catch (const std::exception& error) {
            result_.errors.push_back(messages::messageOf(error, messages::Message("job.failed")));
            return false;
        }
        ArchiveChannels selection =
            selectArchiveChannels(rows, options_.selectedChannels, options_.scope, options_.threadInclusion);
        // Any selected id the archive does not hold is an error, and the run stops before
        // exporting anything.
        for (const std::string& id : selection.missingIds) {
            result_.errors.push_back(
                messages::Message("runner.notInArchive", {{"id", id}, {"file", file.string()}}));
        }
        if (!result_.errors.empty()) {
            return false;
        }
        if (selection.channels.empty()) {
            result_.warnings.push_back(messages::Message("resolve.nothingToExport"));
            return false;
        }
        channels_ = std::move(selection.channels);
        return true;
    }

    // Each worker takes indexes through the atomic counter until they run out, so each channel is
    // exported by exactly one worker.
    void work(ChannelExport& exporter, const std::vector<std::vector<ResolvedOutput>>& outputs) {
        for (std::size_t index = next_++; index < channels_.size(); index = next_++) {
            const discord::ChannelRecord& channel = channels_[index];
            // After cancellation the remaining channels are only listed as cancelled, with no
            // progress report.
            if (cancelled()) {
                std::lock_guard lock(mutex_);
                result_.cancelled.push_back(channel.name);
                continue;
            }
            // With 4 channels, 1 finished and this one at 0.5, the percent is (1 + 0.5) / 4 × 100
            // = 37.5. The finishing report adds no fraction, because finished_ already counts the
            // channel.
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
                progress.label = messages::Message("runner.exporting", {{"channel", channel.name}});
                onProgress_(progress);
            };
            report(0, 0, false);
            ChannelExport::Outcome outcome;
            try {
                // An exception becomes this channel's error so that the worker goes on with the
                // next channel.
                outcome = exporter.run(channel, outputs[index], [&](double fraction, std::uint64_t messages) {
                    report(fraction, messages, false);
                });
            } catch (const std::exception& error) {
                outcome.error = messages::messageOf(error, messages::Message("job.failed"));
            }
            {
                // The result is shared by every worker, so each merge happens under the lock.
                std::lock_guard lock(mutex_);
                for (messages::Message& warning : outcome.warnings) {
                    result_.warnings.push_back(
                        messages::Message("runner.channelProblem",
                                          {{"channel", channel.name}, {"problem", std::move(warning)}}));
                }
                if (outcome.upToDate) {
                    result_.upToDate.push_back(channel.name);
                }
                if (outcome.result) {
                    // An empty channel is reported unless a sync found it up to date.
                    if (outcome.result->count == 0 && !outcome.upToDate) {
                        result_.warnings.push_back(
                            messages::Message("runner.noMessages", {{"channel", channel.name}}));
                    }
                    result_.count += outcome.result->count;
                    for (const std::string& file : outcome.result->filePaths) {
                        // A store's file holds several channels; it is listed once.
                        if (std::find(result_.files.begin(), result_.files.end(), file) ==
                            result_.files.end()) {
                            result_.files.push_back(file);
                        }
                    }
                    result_.results.push_back(std::move(*outcome.result));
                } else if (outcome.cancelled) {
                    result_.cancelled.push_back(channel.name);
                } else if (outcome.error) {
                    result_.errors.push_back(messages::Message(
                        "runner.channelProblem", {{"channel", channel.name}, {"problem", *outcome.error}}));
                }
                // Counted inside the lock, before the final report reads it.
                ++finished_;
            }
            report(1, outcome.result ? outcome.result->count : 0, true);
        }
    }

    // References to the caller's values, which must outlive the run.
    const ExportOptions& options_;
    const ExportEnvironment& environment_;
    const ExportProgressCallback& onProgress_;
    std::vector<discord::ChannelRecord> channels_;
    std::shared_ptr<archive::ArchiveReader> archive_;  // the run's source; none: Discord
    ExportResult result_;
    std::mutex mutex_;
    // next_ hands out channel indexes; finished_ feeds the progress percent.
    std::atomic<std::size_t> next_{0};
    std::atomic<std::size_t> finished_{0};
};

}  // namespace

ExportResult runExport(const ExportOptions& options, const ExportEnvironment& environment,
                       const ExportProgressCallback& onProgress) {
    return Run(options, environment, onProgress).run();
}

// Non-finite values give 1. Otherwise the value is floored, then clamped: 3.7 gives 3, 0 gives 1,
// and a value above PARALLEL_LIMIT_MAX gives that maximum.
int normalizeParallelLimit(double value) {
    if (!std::isfinite(value)) {
        return 1;
    }
    return static_cast<int>(std::clamp(std::floor(value), 1.0, static_cast<double>(PARALLEL_LIMIT_MAX)));
}

// The whole trimmed text must parse as a number: "8" gives 8, "2.9" gives 2, and "8x" or "" gives
// 1.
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
