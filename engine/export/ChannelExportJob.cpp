#include "engine/export/ChannelExportJob.h"

#include <algorithm>
#include <boost/json/monotonic_resource.hpp>
#include <charconv>

#include "engine/discord/DiscordApiClient.h"
#include "engine/discord/Snowflake.h"
#include "engine/discord/TransportError.h"
#include "engine/export/PartitionLimit.h"
#include "engine/export/documents/DocumentWriter.h"
#include "engine/export/filter/FilterableMessage.h"
#include "engine/export/filter/MessageFilter.h"
#include "engine/export/lookups/MessageLookups.h"
#include "engine/export/media/AssetLocalizer.h"
#include "engine/export/paths/JobFileName.h"
#include "engine/model/Parse.h"
#include "engine/render/message/CdnAddresses.h"
#include "engine/render/message/DateValue.h"
#include "engine/text/JsWhitespace.h"

namespace sw::exporter {

namespace {

// A failure that ends the job with one of its fixed texts.
class JobFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

std::uint64_t snowflakeValue(std::string_view id) {
    std::uint64_t value = 0;
    std::from_chars(id.data(), id.data() + id.size(), value);
    return value;
}

bool isSuccess(int status) {
    return status >= 200 && status <= 299;
}

// A part being written: its staged file and what the partition limit measures.
class Part final : public DocumentOutput {
  public:
    explicit Part(const std::filesystem::path& directory) : file(std::make_unique<StagedFile>(directory)) {}

    std::unique_ptr<StagedFile> file;
    RenderState state;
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
    int code = 0;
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
        const std::vector<int> codes =
            params_.exportFormats.empty() ? std::vector<int>{params_.exportFormat} : params_.exportFormats;
        for (const int code : codes) {
            const DocumentFormat* format = formatByCode(code);
            if (format == nullptr || format->create == nullptr) {
                throw JobFailure(std::string(FORMAT_NOT_AVAILABLE));
            }
            sinks_.push_back(Sink{code, format->create(), {}, {}, nullptr, {}, 0, 0});
        }
        client_ = discord::DiscordApiClient::sharedFor(environment_.api, params_.token, params_.rateLimit,
                                                       params_.tokenKind);
        setUp();
        MessageFilterResult filter = parseMessageFilter(params_.messageFilter, context_.endpoints);
        if (filter.error) {
            throw JobFailure(std::string(JOB_FILTER_ERROR) + *filter.error);
        }
        filter_ = std::move(filter.filter);
        limit_ = parsePartitionLimit(text::trimJsWhitespace(params_.partitionLimit));
        for (std::size_t i = 0; i < sinks_.size(); ++i) {
            Sink& sink = sinks_[i];
            sink.baseName = getOutputFileName(
                JobFileNameParts{context_.guild ? std::optional(context_.guild->name) : std::nullopt,
                                 context_.channel.categoryName, context_.channel.name.value_or(""),
                                 context_.channel.id, sink.code, params_.after, params_.before},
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
    void checkBounds() const {
        if (params_.after.size() != 19 || params_.before.size() != 19) {
            throw JobFailure(std::string(JOB_TIME_ERROR));
        }
        if (!(params_.before > params_.after)) {
            throw JobFailure(std::string(JOB_RANGE_ERROR));
        }
    }

    net::HttpResponse get(const std::string& endpoint) {
        return client_->fetch(endpoint, {.headers = {}, .cancellation = environment_.cancellation});
    }

    // The category, guild and roles reads, which every channel of a guild makes alike.
    net::HttpResponse getShared(const std::string& endpoint) {
        if (!sharedReads_) {
            return get(endpoint);
        }
        return sharedReads_->get(endpoint, [&] { return get(endpoint); });
    }

    // A 2xx answer's JSON; nothing for another status. An unreadable body fails the job.
    std::optional<boost::json::value> getJson(const std::string& endpoint, int* status = nullptr,
                                              bool shared = false) {
        const net::HttpResponse response = shared ? getShared(endpoint) : get(endpoint);
        if (status != nullptr) {
            *status = response.status;
        }
        if (!isSuccess(response.status)) {
            return std::nullopt;
        }
        boost::system::error_code error;
        boost::json::value body = boost::json::parse(response.body, error);
        if (error) {
            throw JobFailure(std::string(JOB_UNREADABLE_ANSWER));
        }
        return body;
    }

    void setUp() {
        const discord::Endpoints& endpoints = environment_.api->endpoints;
        context_.endpoints = endpoints;
        context_.after = params_.after;
        context_.before = params_.before;
        context_.locale = params_.locale.empty() ? "en-US" : params_.locale;
        context_.format = sinks_.front().code;
        context_.utcNormalization = params_.utcNormalization;
        context_.reverseOrder = params_.reverseOrder;
        context_.formatMarkdown = params_.formatMarkdown;
        context_.messageFilter = params_.messageFilter;
        context_.timeFormatter =
            std::make_shared<render::LocalTimeFormatter>(context_.locale, params_.utcNormalization);
        context_.mentions.locale = context_.locale;
        context_.mentions.utcNormalization = params_.utcNormalization;
        context_.mentions.endpoints = endpoints;
        if (params_.downloadAssets && params_.resolveAssetUrl) {
            context_.resolveAssetUrl = params_.resolveAssetUrl;
            context_.htmlAssetText = params_.htmlAssetText;
        }

        int status = 0;
        const std::optional<boost::json::value> channelJson =
            getJson("/channels/" + params_.channelId, &status);
        if (!channelJson) {
            throw JobFailure(std::string(status == 401 || status == 403 ? JOB_TOKEN_ERROR
                                         : status == 404                ? JOB_NOT_FOUND_ERROR
                                                                        : JOB_CHANNEL_ERROR));
        }
        std::optional<model::Channel> channel = model::parseChannel(*channelJson);
        if (!channel) {
            throw JobFailure(std::string(JOB_CHANNEL_ERROR));
        }
        static_cast<model::Channel&>(context_.channel) = std::move(*channel);
        ExportChannel& exported = context_.channel;
        if (exported.id.empty()) {
            exported.id = params_.channelId;
        }
        nameUnnamedChannel(exported);
        if (exported.icon && !exported.icon->empty()) {
            exported.iconUrl = render::channelIconUrl(endpoints, exported.id, *exported.icon);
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
                context_.guildIconUrl = context_.resolveAssetUrl(*icon);
                // Only the HTML preamble shows the icon.
                if (context_.htmlAssetText) {
                    context_.guildIconUrl = context_.htmlAssetText(*icon, *context_.guildIconUrl);
                }
            }
        }
    }

    static void nameUnnamedChannel(ExportChannel& channel) {
        if (channel.name && !channel.name->empty()) {
            return;
        }
        std::vector<model::User> recipients = channel.recipients;
        std::sort(recipients.begin(), recipients.end(),
                  [](const model::User& a, const model::User& b) { return a.id < b.id; });
        std::string joined;
        for (const model::User& user : recipients) {
            const std::string name = user.global_name && !text::isJsBlank(*user.global_name)
                                         ? *user.global_name
                                         : user.username.value_or("");
            if (!name.empty()) {
                joined += joined.empty() ? "" : ", ";
                joined += name;
            }
        }
        channel.name = joined.empty() ? channel.id : joined;
    }

    void readCategory(const std::string& parentId) {
        try {
            if (std::optional<boost::json::value> parent = getJson("/channels/" + parentId, nullptr, true)) {
                if (std::optional<model::Channel> category = model::parseChannel(*parent);
                    category && category->name) {
                    context_.channel.categoryName = category->name;
                }
            }
        } catch (const discord::TransportError&) {
            // The category only adds a name; the export goes on without it.
        } catch (const JobFailure&) {
        }
    }

    void readGuild() {
        const discord::Endpoints& endpoints = context_.endpoints;
        const std::optional<std::string>& guildId = context_.channel.guild_id;
        if (!guildId || guildId->empty()) {
            context_.guild =
                ExportGuild{std::string(DIRECT_MESSAGES_GUILD_ID), std::string(DIRECT_MESSAGES_GUILD_NAME),
                            endpoints.cdn + "/embed/avatars/0.png", std::nullopt};
            return;
        }
        const std::optional<boost::json::value> guildJson = getJson("/guilds/" + *guildId, nullptr, true);
        const std::optional<model::Guild> guild = guildJson ? model::parseGuild(*guildJson) : std::nullopt;
        if (!guild) {
            return;  // refused: the export shows as a direct message
        }
        ExportGuild record{*guildId, guild->name.value_or(""), std::nullopt, RolesMap{}};
        if (guild->icon && !guild->icon->empty()) {
            record.iconUrl = render::guildIconUrl(endpoints, *guildId, *guild->icon);
        }
        if (std::optional<boost::json::value> roles =
                getJson("/guilds/" + *guildId + "/roles", nullptr, true);
            roles && roles->is_array()) {
            for (const boost::json::value& entry : roles->as_array()) {
                if (std::optional<model::Role> role = model::parseRole(entry)) {
                    record.rolesMap->emplace(role->id, std::move(*role));
                }
            }
        }
        context_.guild = std::move(record);
    }

    void readLastMessage() {
        const std::optional<boost::json::value> page =
            getJson("/channels/" + params_.channelId +
                    "/messages?limit=1&before=" + discord::dateToSnowflake(params_.before));
        if (page) {
            std::vector<model::Message> messages = model::parseMessages(*page);
            if (!messages.empty()) {
                context_.lastMessage = std::move(messages.front());
            }
        }
    }

    void page() {
        const std::string start = discord::dateToSnowflake(params_.after);
        const std::string end = discord::dateToSnowflake(params_.before);
        const std::uint64_t startValue = snowflakeValue(start);
        const std::uint64_t endValue = snowflakeValue(end);
        std::string cursor = continuationCursor().value_or(params_.reverseOrder ? end : start);
        // A sync knows the newest message at the start: with nothing beyond the cursor it asks for
        // no page, and it stops once it holds that message rather than asking for an empty page.
        const bool stopAtNewest = std::any_of(
            sinks_.begin(), sinks_.end(), [](const Sink& sink) { return sink.continuation.stopAtNewest; });
        const std::uint64_t newestAtStart = stopAtNewest && !params_.reverseOrder && context_.lastMessage
                                                ? snowflakeValue(context_.lastMessage->id)
                                                : 0;
        MessageLookups lookups(context_, *client_, environment_.cancellation);
        // The lookups are the union of what the formats show, each read once for all of them.
        const auto anySink = [this](const auto& test) {
            return std::any_of(sinks_.begin(), sinks_.end(),
                               [&](const Sink& sink) { return test(sink.code); });
        };
        const bool json = anySink([](int code) { return code == FORMAT_JSON; });
        const bool html = anySink(isHtmlFormat);
        // Plain text and CSV show mentions as written unless markdown is rendered: reading who they
        // name would only spend requests.
        const bool mentionsShown = params_.formatMarkdown || anySink([](int code) {
                                       return code != FORMAT_TEXT && code != FORMAT_CSV;
                                   });
        const std::optional<std::int64_t> lastTime =
            context_.lastMessage ? render::parseDateValue(context_.lastMessage->timestamp) : std::nullopt;

        for (Sink& sink : sinks_) {
            openPart(sink);
        }
        bool endReached = newestAtStart != 0 && newestAtStart <= snowflakeValue(cursor);
        while (!endReached) {
            if (environment_.cancellation != nullptr && environment_.cancellation->cancelled()) {
                throw discord::OperationCancelled();
            }
            const std::string endpoint = "/channels/" + params_.channelId + "/messages?limit=100" +
                                         (params_.reverseOrder ? "&before=" : "&after=") + cursor;
            const net::HttpResponse response = get(endpoint);
            if (!isSuccess(response.status)) {
                throw JobFailure(
                    response.status == 401 || response.status == 403 ? std::string(JOB_TOKEN_ERROR)
                    : response.status == 404                         ? std::string(JOB_NOT_FOUND_ERROR)
                                             : std::string(JOB_API_ERROR) + std::to_string(response.status));
            }
            boost::system::error_code error;
            // The page's JSON lives only until its messages are read: one arena for all its
            // values, given back at once, instead of an allocation and a free for each.
            boost::json::monotonic_resource pageArena;
            const boost::json::value body = boost::json::parse(response.body, error, &pageArena);
            if (error || !body.is_array()) {
                throw JobFailure(std::string(JOB_UNREADABLE_ANSWER));
            }
            std::vector<model::Message> messages = model::parseMessages(body);
            if (messages.empty()) {
                break;
            }
            if (!params_.reverseOrder) {
                std::reverse(messages.begin(), messages.end());
            }
            const std::string pageCursor = messages.back().id;

            // The page's messages are enriched where they lie: moving them into a second list
            // touched fresh memory for every page.
            std::size_t kept = 0;
            for (model::Message& message : messages) {
                const std::uint64_t id = snowflakeValue(message.id);
                if (params_.reverseOrder ? (startValue != 0 && id <= startValue) : id >= endValue) {
                    endReached = true;
                    break;
                }
                if (mentionsShown) {
                    lookups.populateMentions(message);
                }
                if (json && context_.guildIdForMembers()) {
                    lookups.readMembers(message);
                }
                if (json && !message.reactions.empty()) {
                    lookups.readReactionUsers(message);
                }
                if (html) {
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
                ++kept;
            }
            messages.erase(messages.begin() + static_cast<std::ptrdiff_t>(kept), messages.end());

            for (model::Message& message : messages) {
                if (filter_ == nullptr || filter_->isMatch(toFilterableMessage(message))) {
                    renderToSinks(message);
                }
            }
            reportProgress(messages, lastTime);
            cursor = pageCursor;
            endReached = endReached || (newestAtStart != 0 && snowflakeValue(cursor) >= newestAtStart);
        }
    }

    // Where paging starts when the documents continue earlier ones: the earliest of their cursors in
    // paging order, each document then passing over what it holds already. Nothing when a document
    // starts from the bound.
    std::optional<std::string> continuationCursor() {
        std::optional<std::string> earliest;
        bool fromBound = false;
        for (Sink& sink : sinks_) {
            const std::string& cursor = sink.continuation.cursorMessageId;
            if (cursor.empty()) {
                fromBound = true;
                continue;
            }
            sink.skipThrough = snowflakeValue(cursor);
            const bool earlier =
                !earliest || (params_.reverseOrder ? snowflakeValue(cursor) > snowflakeValue(*earliest)
                                                   : snowflakeValue(cursor) < snowflakeValue(*earliest));
            if (earlier) {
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
        return {sink.code, partsNumbered(sink) ? partFileName(sink.baseName, part.number) : sink.baseName,
                part.messageCount, std::move(part.file)};
    }

    void closePart(Sink& sink, Part& part) {
        if (isHtmlFormat(sink.code) && part.state.hasRenderedAnyHtml) {
            part.write("</div>\n");
        }
        sink.writer->postamble(context_, part.state, part.messageCount, part);
        part.file->finish();
    }

    // The message in every format. With a converter, the media answers are in the plain form: the
    // other formats take them first, then they are turned into the HTML form for the HTML ones.
    void renderToSinks(model::Message& message) {
        const bool convert = static_cast<bool>(params_.htmlAssetText) && context_.resolveAssetUrl;
        for (Sink& sink : sinks_) {
            if (!convert || !isHtmlFormat(sink.code)) {
                render(sink, message);
            }
        }
        if (convert) {
            convertMessageAssets(message, params_.htmlAssetText);
            for (Sink& sink : sinks_) {
                if (isHtmlFormat(sink.code)) {
                    render(sink, message);
                }
            }
        }
        ++totalMessages_;
    }

    void render(Sink& sink, const model::Message& message) {
        if (sink.skipThrough != 0) {
            const std::uint64_t id = snowflakeValue(message.id);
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
        sink.writer->message(context_, part->state, message, *part);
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
        return result;
    }

    const ChannelJobParams& params_;
    const JobEnvironment& environment_;
    const JobProgress& onProgress_;
    std::shared_ptr<SharedReads> sharedReads_;
    std::shared_ptr<discord::DiscordApiClient> client_;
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
        failure.error = cancelled.what();
        failure.cancelled = true;
    } catch (const std::exception& error) {
        failure.error = *error.what() != '\0' ? error.what() : std::string(JOB_FAILED);
    } catch (...) {
        failure.error = std::string(JOB_FAILED);
    }
    return failure;
}

}  // namespace sw::exporter
