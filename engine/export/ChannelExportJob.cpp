#include "engine/export/ChannelExportJob.h"

#include <algorithm>
#include <future>
#include <limits>

#include "engine/discord/CdnAddresses.h"
#include "engine/discord/DirectMessages.h"
#include "engine/discord/DiscordApi.h"
#include "engine/discord/ErrorTexts.h"
#include "engine/discord/Snowflake.h"
#include "engine/export/PartitionLimit.h"
#include "engine/export/documents/DocumentFormats.h"
#include "engine/export/filter/FilterableMessage.h"
#include "engine/export/filter/MessageFilter.h"
#include "engine/export/lookups/MessageLookups.h"
#include "engine/export/media/AssetLocalizer.h"
#include "engine/export/paths/JobFileName.h"
#include "engine/export/source/DiscordMessageSource.h"
#include "engine/export/source/RecordingSource.h"
#include "engine/messages/MessageError.h"
#include "engine/model/Snowflake.h"
#include "engine/render/message/DateValue.h"
#include "engine/text/JsWhitespace.h"

namespace sw::exporter {

namespace {

// A failure that ends the job with one of its fixed texts.
class JobFailure : public messages::MessageError {
  public:
    using messages::MessageError::MessageError;
};

// The value of an id that the road or the state file has checked already.
std::uint64_t idValue(std::string_view id) {
    return model::snowflakeValue(id).value_or(0);
}

// The id at a time bound. A bound so far ahead that its id passes 64 bits lies beyond every
// message: the largest id stands for it.
std::uint64_t boundValue(std::string_view localDateTime) {
    return model::snowflakeValue(discord::dateToSnowflake(localDateTime))
        .value_or(std::numeric_limits<std::uint64_t>::max());
}

// Whether Discord refused the read with a status (or it could not be asked for such an id), as
// opposed to giving no usable answer.
bool isRefusal(const discord::DiscordError& error) {
    switch (error.kind()) {
        case discord::DiscordErrorKind::InvalidId:
        case discord::DiscordErrorKind::Unauthorized:
        case discord::DiscordErrorKind::Forbidden:
        case discord::DiscordErrorKind::NotFound:
        case discord::DiscordErrorKind::RateLimited:
        case discord::DiscordErrorKind::Server:
        case discord::DiscordErrorKind::Rejected:
            return true;
        default:
            return false;
    }
}

// A part being written: its staged file and what the partition limit measures.
class Part final : public DocumentOutput {
  public:
    explicit Part(const std::filesystem::path& directory)
        : file(std::make_unique<files::StagedFile>(directory)) {}

    std::unique_ptr<files::StagedFile> file;
    std::size_t number = 1;
    std::string lastMessageId;
    std::uint64_t messageCount = 0;
    std::uint64_t byteCount = 0;  // UTF-16 code units of the rendered messages

  protected:
    void writeBytes(std::string_view bytes) override { file->write(bytes); }
};

// One format's document: its writer and its parts, each part partitioned on its own rendered text.
// With an observer, finished parts go to it as they are completed, and the document may continue
// an earlier export of the channel (see JobContinuation).
struct Sink {
    const DocumentFormat* format = nullptr;
    std::unique_ptr<DocumentWriter> writer;
    std::vector<std::unique_ptr<Part>> parts;
    std::string baseName;
    JobOutputObserver* observer = nullptr;
    JobContinuation continuation;
    std::size_t partsOpened = 0;
    std::uint64_t skipThrough = 0;  // the messages up to this one are in the earlier export already
};

class Job {
  public:
    Job(const ChannelJobParams& params, const JobEnvironment& environment, const JobProgress& onProgress,
        std::shared_ptr<SharedReads> sharedReads)
        : params_(params),
          environment_(environment),
          onProgress_(onProgress),
          sharedReads_(std::move(sharedReads)) {}

    ChannelJobResult run() {
        checkBounds();
        for (const FormatId id : params_.formats) {
            const DocumentFormat& format = documentFormat(id);
            if (format.create == nullptr) {
                continue;
            }
            sinks_.push_back(Sink{&format, format.create(), {}, {}, nullptr, {}, 0, 0});
        }
        openSource();
        setUp();
        passAnswersToStores();
        for (const JobStore& store : environment_.stores) {
            store.store->begin(context_);
        }
        MessageFilterResult filter = parseMessageFilter(params_.messageFilter, context_.endpoints);
        if (filter.error) {
            throw JobFailure(messages::Message("job.filterInvalid", {{"reason", *filter.error}}));
        }
        filter_ = std::move(filter.filter);
        limit_ = parsePartitionLimit(text::trimJsWhitespace(params_.partitionLimit));
        for (std::size_t i = 0; i < sinks_.size(); ++i) {
            Sink& sink = sinks_[i];
            sink.baseName = getOutputFileName(
                JobFileNameParts{context_.guild ? std::optional(context_.guild->name) : std::nullopt,
                                 context_.channel.categoryName, context_.channel.name.value_or(""),
                                 context_.channel.id, std::string(sink.format->extension), params_.after,
                                 params_.before},
                limit_ ? PART_MARK_RESERVE : 0);
            if (i < environment_.observers.size() && environment_.observers[i] != nullptr) {
                sink.observer = environment_.observers[i];
                sink.continuation = sink.observer->begin(sink.baseName);
                if (!sink.continuation.baseName.empty()) {
                    sink.baseName = sink.continuation.baseName;
                }
            }
        }
        page();
        return finish();
    }

  private:
    // The job reads from the environment's source, else from Discord; a store keeps what the
    // reads answered besides the messages.
    void openSource() {
        source_ = environment_.source.get();
        if (source_ == nullptr) {
            discordSource_ = std::make_unique<DiscordMessageSource>(
                discord::DiscordApi(environment_.api, params_.token, params_.rateLimit, params_.tokenKind,
                                    environment_.cancellation),
                environment_.memberGateway);
            source_ = discordSource_.get();
        }
        if (!environment_.stores.empty()) {
            recorder_ = std::make_unique<RecordingSource>(*source_);
            source_ = recorder_.get();
        }
    }

    void passAnswersToStores() {
        if (!recorder_) {
            return;
        }
        const std::vector<archive::ArchivedObject> answers = recorder_->takeAnswers();
        for (const JobStore& store : environment_.stores) {
            store.store->answered(answers);
        }
    }

    void checkBounds() const {
        if (params_.after.size() != 19 || params_.before.size() != 19) {
            throw JobFailure(messages::Message("job.timeError"));
        }
        if (!(params_.before > params_.after)) {
            throw JobFailure(messages::Message("job.rangeError"));
        }
    }

    // The category, guild and roles reads, which every channel of a guild makes alike.
    template <typename Record>
    Record readShared(const std::string& key, const std::function<Record()>& read) {
        return sharedReads_ ? sharedReads_->get(key, read) : read();
    }

    [[noreturn]] static void fail(const discord::DiscordError& error, discord::JobRead read) {
        throw JobFailure(discord::describeJobError(error, read));
    }

    void setUp() {
        const discord::Endpoints& endpoints = environment_.api->endpoints;
        context_.endpoints = endpoints;
        context_.after = params_.after;
        context_.before = params_.before;
        context_.locale = params_.locale.empty() ? "en-US" : params_.locale;
        context_.utcNormalization = params_.utcNormalization;
        context_.reverseOrder = params_.reverseOrder;
        context_.formatMarkdown = params_.formatMarkdown;
        context_.csvForSpreadsheets = params_.csvForSpreadsheets;
        context_.messageFilter = params_.messageFilter;
        context_.archiveSiteRoot = params_.archiveSiteRoot;
        context_.timeFormatter =
            std::make_shared<render::LocalTimeFormatter>(context_.locale, params_.utcNormalization);
        context_.mentions.locale = context_.locale;
        context_.mentions.utcNormalization = params_.utcNormalization;
        context_.mentions.endpoints = endpoints;
        if (params_.downloadAssets && params_.resolveAssetUrl) {
            context_.resolveAssetUrl = params_.resolveAssetUrl;
            context_.htmlAssetText = params_.htmlAssetText;
            // A store keeps where each medium was stored, for an export from it to find.
            if (recorder_) {
                context_.resolveAssetUrl = [resolve = params_.resolveAssetUrl, recorder = recorder_.get()](
                                               const std::string& url, std::optional<std::uint64_t> size) {
                    std::string answer = resolve(url, size);
                    if (answer != url) {
                        recorder->keepMedia(url, answer);
                    }
                    return answer;
                };
            }
        }

        try {
            static_cast<model::Channel&>(context_.channel) = source_->channel(params_.channelId);
        } catch (const discord::DiscordError& error) {
            fail(error, discord::JobRead::Channel);
        }
        ExportChannel& exported = context_.channel;
        if (exported.id.empty()) {
            exported.id = params_.channelId;
        }
        exported.name = discord::channelDisplayName(exported);
        if (exported.icon && !exported.icon->empty()) {
            exported.iconUrl = discord::channelIconUrl(endpoints, exported.id, *exported.icon);
        }
        if (exported.parent_id && !exported.parent_id->empty()) {
            readCategory(*exported.parent_id);
        }
        readGuild();
        readLastMessage();

        if (context_.resolveAssetUrl) {
            const std::optional<std::string>& icon =
                exported.iconUrl ? exported.iconUrl
                                 : (context_.guild ? context_.guild->iconUrl : std::nullopt);
            if (icon) {
                context_.guildIconUrl = context_.resolveAssetUrl(*icon, std::nullopt);
                // Only the HTML preamble shows the icon.
                if (context_.htmlAssetText) {
                    context_.guildIconUrl = context_.htmlAssetText(*icon, *context_.guildIconUrl);
                }
            }
        }
    }

    void readCategory(const std::string& parentId) {
        try {
            const model::Channel category =
                readShared<model::Channel>("channel " + parentId, [&] { return source_->channel(parentId); });
            if (category.name) {
                context_.channel.categoryName = category.name;
            }
        } catch (const discord::DiscordError&) {
            // The category only adds a name; the export goes on without it.
        }
    }

    void readGuild() {
        const discord::Endpoints& endpoints = context_.endpoints;
        const std::optional<std::string>& guildId = context_.channel.guild_id;
        if (!guildId || guildId->empty()) {
            context_.guild =
                ExportGuild{std::string(discord::DM_GUILD_ID), std::string(discord::DM_GUILD_NAME),
                            discord::getDefaultAvatarUrl(endpoints, discord::DM_GUILD_ID), std::nullopt};
            return;
        }
        model::Guild guild;
        try {
            guild = readShared<model::Guild>("guild " + *guildId, [&] { return source_->guild(*guildId); });
        } catch (const discord::DiscordError& error) {
            if (isRefusal(error)) {
                return;  // refused: the export shows as a direct message
            }
            fail(error, discord::JobRead::Channel);
        }
        ExportGuild record{*guildId, guild.name.value_or(""), std::nullopt, RolesMap{}};
        if (guild.icon && !guild.icon->empty()) {
            record.iconUrl = discord::guildIconUrl(endpoints, *guildId, *guild.icon);
        }
        try {
            for (model::Role& role : readShared<std::vector<model::Role>>(
                     "roles " + *guildId, [&] { return source_->roles(*guildId); })) {
                record.rolesMap->emplace(role.id, std::move(role));
            }
        } catch (const discord::DiscordError& error) {
            if (!isRefusal(error)) {
                fail(error, discord::JobRead::Channel);
            }
        }
        context_.guild = std::move(record);
    }

    void readLastMessage() {
        try {
            std::vector<model::Message> messages = source_->messagePage(
                params_.channelId, boundValue(params_.before), discord::PagingDirection::Before, 1, false);
            if (!messages.empty()) {
                context_.lastMessage = std::move(messages.front());
            }
        } catch (const discord::DiscordError& error) {
            // Without the last message, progress is estimated and a sync reads to the end.
            if (!isRefusal(error) && error.kind() != discord::DiscordErrorKind::Stalled) {
                fail(error, discord::JobRead::MessagePage);
            }
        }
    }

    void page() {
        const std::uint64_t startValue = boundValue(params_.after);
        const std::uint64_t endValue = boundValue(params_.before);
        std::uint64_t cursor = continuationCursor().value_or(params_.reverseOrder ? endValue : startValue);
        // A sync knows the newest message at the start: with nothing beyond the cursor it asks for
        // no page, and it stops once it holds that message rather than asking for an empty page.
        const bool stopAtNewest =
            std::any_of(sinks_.begin(), sinks_.end(),
                        [](const Sink& sink) { return sink.continuation.stopAtNewest; }) ||
            std::any_of(environment_.stores.begin(), environment_.stores.end(),
                        [](const JobStore& store) { return !store.continueAfter.empty(); });
        const std::uint64_t newestAtStart = stopAtNewest && !params_.reverseOrder && context_.lastMessage
                                                ? idValue(context_.lastMessage->id)
                                                : 0;
        MessageLookups lookups(context_, *source_, environment_.memberCache);
        // The lookups are the union of what the formats show, each read once for all of them.
        const auto anySink = [this](const auto& test) {
            return std::any_of(sinks_.begin(), sinks_.end(),
                               [&](const Sink& sink) { return test(sink.format->reads); }) ||
                   std::any_of(environment_.stores.begin(), environment_.stores.end(),
                               [&](const JobStore& store) { return test(store.reads); });
        };
        const bool keepJson = !environment_.stores.empty();
        const bool members = anySink([](const FormatReads& reads) { return reads.members; });
        const bool reactionUsers = anySink([](const FormatReads& reads) { return reads.reactionUsers; });
        const bool invites = anySink([](const FormatReads& reads) { return reads.invites; });
        // A plain document shows mentions as written unless markdown is rendered: reading who they
        // name would only spend requests.
        const bool mentionsShown = params_.formatMarkdown || anySink([](const FormatReads& reads) {
                                       return !reads.mentionsOnlyWithMarkdown;
                                   });
        const std::optional<std::int64_t> lastTime =
            context_.lastMessage ? render::parseDateValue(context_.lastMessage->timestamp) : std::nullopt;

        for (Sink& sink : sinks_) {
            openPart(sink);
        }
        // The next page is asked for while the current one waits for its members and is written;
        // the road to Discord serves both at once, and a failed read is reported when its page is due.
        const auto requestPage = [this, keepJson](std::uint64_t from) {
            return std::async(std::launch::async, [this, keepJson, from] {
                return source_->messagePage(
                    params_.channelId, from,
                    params_.reverseOrder ? discord::PagingDirection::Before : discord::PagingDirection::After,
                    discord::DiscordApi::MESSAGE_PAGE, keepJson);
            });
        };
        bool endReached = newestAtStart != 0 && newestAtStart <= cursor;
        std::future<std::vector<model::Message>> nextPage;
        if (!endReached) {
            nextPage = requestPage(cursor);
        }
        while (!endReached) {
            if (environment_.cancellation != nullptr && environment_.cancellation->cancelled()) {
                throw discord::OperationCancelled();
            }
            std::vector<model::Message> messages;
            try {
                messages = nextPage.get();
            } catch (const discord::DiscordError& error) {
                fail(error, discord::JobRead::MessagePage);
            }
            if (messages.empty()) {
                break;
            }
            if (!params_.reverseOrder) {
                std::reverse(messages.begin(), messages.end());
            }
            const std::uint64_t pageCursor = idValue(messages.back().id);

            const auto beyondBound = [&](const model::Message& message) {
                const std::uint64_t id = idValue(message.id);
                return params_.reverseOrder ? (startValue != 0 && id <= startValue) : id >= endValue;
            };
            const auto bound = std::find_if(messages.begin(), messages.end(), beyondBound);
            endReached = bound != messages.end();
            messages.erase(bound, messages.end());
            if (!endReached && !(newestAtStart != 0 && pageCursor >= newestAtStart)) {
                nextPage = requestPage(pageCursor);
            }
            lookups.readPageMembers(messages, mentionsShown, members);

            // The page's messages are enriched where they lie: moving them into a second list
            // touched fresh memory for every page.
            for (model::Message& message : messages) {
                const std::uint64_t id = idValue(message.id);
                if (mentionsShown) {
                    lookups.populateMentions(message);
                }
                if (members && context_.guildIdForMembers()) {
                    lookups.readMembers(message);
                }
                if (reactionUsers && !message.reactions.empty()) {
                    lookups.readReactionUsers(message);
                }
                if (invites) {
                    lookups.readInvites(message);
                }
                localizeMessageAssets(message, context_);
                if (!firstTimeKnown_) {
                    firstTime_ = render::parseDateValue(message.timestamp);
                    firstTimeKnown_ = true;
                }
                if (id > newestId_) {
                    newestId_ = id;
                    newestMessageId_ = message.id;
                }
            }

            for (model::Message& message : messages) {
                if (filter_ == nullptr || filter_->isMatch(toFilterableMessage(message))) {
                    renderToSinks(message);
                }
            }
            passAnswersToStores();
            for (const JobStore& store : environment_.stores) {
                store.store->pageFinished();
            }
            reportProgress(messages, lastTime);
            cursor = pageCursor;
            endReached = endReached || (newestAtStart != 0 && cursor >= newestAtStart);
        }
    }

    // Where paging starts when the documents continue earlier ones: the earliest of their cursors in
    // paging order, each document then passing over what it holds already. Nothing when a document
    // starts from the bound.
    std::optional<std::uint64_t> continuationCursor() {
        std::optional<std::uint64_t> earliest;
        bool fromBound = false;
        for (Sink& sink : sinks_) {
            const std::optional<std::uint64_t> cursor =
                model::snowflakeValue(sink.continuation.cursorMessageId);
            if (!cursor) {
                fromBound = true;
                continue;
            }
            sink.skipThrough = *cursor;
            const bool earlier =
                !earliest || (params_.reverseOrder ? *cursor > *earliest : *cursor < *earliest);
            if (earlier) {
                earliest = cursor;
            }
        }
        // A store takes every message again; it replaces the copies it holds.
        for (const JobStore& store : environment_.stores) {
            const std::optional<std::uint64_t> cursor = model::snowflakeValue(store.continueAfter);
            if (!cursor) {
                fromBound = true;
            } else if (!earliest || (params_.reverseOrder ? *cursor > *earliest : *cursor < *earliest)) {
                earliest = cursor;
            }
        }
        return fromBound ? std::nullopt : earliest;
    }

    void openPart(Sink& sink) {
        sink.parts.push_back(std::make_unique<Part>(environment_.stagingDirectory));
        sink.parts.back()->number = sink.continuation.firstPartNumber + sink.partsOpened++;
        if (sink.observer != nullptr) {
            sink.observer->partOpened(sink.parts.back()->file->temporaryPath());
        }
        sink.writer->preamble(context_, *sink.parts.back());
    }

    static bool partsNumbered(const Sink& sink) {
        return sink.continuation.firstPartNumber > 1 || sink.partsOpened > 1;
    }

    static JobDocument document(const Sink& sink, Part& part) {
        return {sink.format->id,
                partsNumbered(sink) ? partFileName(sink.baseName, part.number) : sink.baseName,
                part.messageCount, std::move(part.file)};
    }

    void closePart(Sink& sink, Part& part) {
        sink.writer->postamble(context_, part.messageCount, part);
        part.file->finish();
    }

    // The message in every format. With a converter, the media answers are in the plain form: the
    // other formats take them first, then they are turned into the URL form for the web pages.
    void renderToSinks(model::Message& message) {
        const bool convert = static_cast<bool>(params_.htmlAssetText) && context_.resolveAssetUrl;
        // Stores keep the media's paths as files, before they become addresses.
        for (const JobStore& store : environment_.stores) {
            store.store->message(context_, message);
        }
        for (Sink& sink : sinks_) {
            if (!convert || !sink.format->mediaAsUrls) {
                render(sink, message);
            }
        }
        if (convert) {
            convertMessageAssets(message, params_.htmlAssetText);
            for (Sink& sink : sinks_) {
                if (sink.format->mediaAsUrls) {
                    render(sink, message);
                }
            }
        }
        ++totalMessages_;
    }

    void render(Sink& sink, const model::Message& message) {
        if (sink.skipThrough != 0) {
            const std::uint64_t id = idValue(message.id);
            if (params_.reverseOrder ? id >= sink.skipThrough : id <= sink.skipThrough) {
                return;
            }
        }
        Part* part = sink.parts.back().get();
        if (limit_ && (part->messageCount >= limit_->maxMessages || part->byteCount >= limit_->maxBytes)) {
            closePart(sink, *part);
            openPart(sink);
            if (sink.observer != nullptr) {
                std::unique_ptr<Part> finished = std::move(sink.parts[sink.parts.size() - 2]);
                sink.parts.erase(sink.parts.end() - 2);
                sink.observer->partFinished(document(sink, *finished), finished->lastMessageId);
            }
            part = sink.parts.back().get();
        }
        const std::uint64_t before = part->utf16Units();
        sink.writer->message(context_, message, *part);
        part->byteCount += part->utf16Units() - before;
        part->lastMessageId = message.id;
        ++part->messageCount;
    }

    void reportProgress(const std::vector<model::Message>& kept,
                        const std::optional<std::int64_t>& lastTime) {
        if (!onProgress_) {
            return;
        }
        if (firstTime_ && lastTime && *lastTime > *firstTime_ && !kept.empty()) {
            if (const std::optional<std::int64_t> time = render::parseDateValue(kept.back().timestamp)) {
                const double fraction =
                    static_cast<double>(*time - *firstTime_) / static_cast<double>(*lastTime - *firstTime_);
                onProgress_(std::clamp(fraction, 0.0, 1.0), totalMessages_);
                return;
            }
        }
        fallbackProgress_ = std::min(0.99, fallbackProgress_ + 0.002);
        onProgress_(fallbackProgress_, totalMessages_);
    }

    ChannelJobResult finish() {
        ChannelJobResult result;
        result.totalMessages = totalMessages_;
        result.newestMessageId = newestMessageId_;
        for (Sink& sink : sinks_) {
            closePart(sink, *sink.parts.back());
            // A continuation adds to documents already written: a part without messages adds nothing.
            if (sink.continuation.firstPartNumber > 1 && sink.parts.back()->messageCount == 0) {
                sink.parts.pop_back();
            }
            for (const std::unique_ptr<Part>& part : sink.parts) {
                result.documents.push_back(document(sink, *part));
            }
        }
        // The closing parts may have stored media too.
        passAnswersToStores();
        return result;
    }

    const ChannelJobParams& params_;
    const JobEnvironment& environment_;
    const JobProgress& onProgress_;
    std::shared_ptr<SharedReads> sharedReads_;
    std::unique_ptr<MessageSource> discordSource_;
    std::unique_ptr<RecordingSource> recorder_;
    const MessageSource* source_ = nullptr;
    ExportContext context_;
    FilterPtr filter_;
    std::optional<PartitionLimit> limit_;
    std::vector<Sink> sinks_;
    std::uint64_t newestId_ = 0;
    std::string newestMessageId_;
    std::uint64_t totalMessages_ = 0;
    std::optional<std::int64_t> firstTime_;
    bool firstTimeKnown_ = false;
    double fallbackProgress_ = 0;
};

}  // namespace

ChannelJobResult startExportJob(const ChannelJobParams& params, const JobEnvironment& environment,
                                const JobProgress& onProgress, std::shared_ptr<SharedReads> sharedReads) {
    ChannelJobResult failure;
    try {
        return Job(params, environment, onProgress, std::move(sharedReads)).run();
    } catch (const discord::OperationCancelled& cancelled) {
        failure.error = cancelled.message();
        failure.cancelled = true;
    } catch (const std::exception& error) {
        failure.error = messages::messageOf(error, messages::Message("job.failed"));
    } catch (...) {
        failure.error = messages::Message("job.failed");
    }
    return failure;
}

}  // namespace sw::exporter
