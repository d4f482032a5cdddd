/*
 * Registers the Archive view's commands on the command table. Each handler reads its arguments
 * from the JSON object, resolves the archive path, and opens the archive for reading through
 * withArchive. The engine's tree or search result is then turned into the JSON answer. The site
 * build and its cancel command share one SingleRun, so a second build is refused while one runs
 * and a cancel reaches the running build's cancellation. Build progress is thinned by
 * SiteProgressEvents before it reaches the event sink. Opening a message or a site asks the
 * platform services to show an HTML page.
 */
#include "app/commands/ArchiveCommands.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include "app/PathExpansion.h"
#include "app/PathText.h"
#include "app/UserFolders.h"
#include "app/commands/SingleRun.h"
#include "engine/archive/ArchiveFile.h"
#include "engine/archive/ArchiveTree.h"
#include "engine/archive/search/ArchiveSearch.h"
#include "engine/archive/site/SiteBuilder.h"
#include "engine/archive/site/SitePageOfMessage.h"
#include "engine/export/state/ExportedPage.h"
#include "engine/messages/MessageError.h"
#include "engine/messages/MessageJson.h"

namespace sw::app {

namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

// The argument must be present and be a string, or `at` or `as_string` throws. "~" is expanded
// against the user folders, which are read from the system on each call.
fs::path pathArg(const json::object& args, std::string_view name) {
    return expandUserPath(args.at(name).as_string(), UserFolders::fromSystem());
}

// The expanded `path` argument goes through archiveFileAt to give the file to open.
fs::path archiveFileOfArgs(const json::object& args) {
    return archive::archiveFileAt(pathArg(args, "path"));
}

// Absent text becomes JSON null rather than a missing key, so the page always finds each field.
json::value optionalText(const std::optional<std::string>& text) {
    return text ? json::value(*text) : json::value(nullptr);
}

// Recursive: each thread is itself a TreeChannel with the same shape, so threads held by a thread
// would nest in the JSON too.
json::object channelJson(const archive::TreeChannel& channel) {
    json::array threads;
    for (const archive::TreeChannel& thread : channel.threads) {
        threads.push_back(channelJson(thread));
    }
    return json::object{{"id", channel.id},
                        {"type", channel.type ? json::value(*channel.type) : json::value(nullptr)},
                        {"name", channel.name},
                        {"messageCount", channel.messageCount},
                        {"firstTimestamp", optionalText(channel.firstTimestamp)},
                        {"lastTimestamp", optionalText(channel.lastTimestamp)},
                        {"threads", std::move(threads)}};
}

// Walks guild, category and channel in the tree's own order. The answer also carries the archive
// file and its parent folder.
json::object treeJson(const archive::ArchiveTree& tree, const fs::path& file) {
    json::array guilds;
    for (const archive::TreeGuild& guild : tree.guilds) {
        json::array categories;
        for (const archive::TreeCategory& category : guild.categories) {
            json::array channels;
            for (const archive::TreeChannel& channel : category.channels) {
                channels.push_back(channelJson(channel));
            }
            // A category's id may be absent, which is written as null.
            categories.push_back(json::object{{"id", optionalText(category.id)},
                                              {"name", category.name},
                                              {"channels", std::move(channels)}});
        }
        guilds.push_back(json::object{{"id", guild.id},
                                      {"name", guild.name},
                                      {"iconUrl", optionalText(guild.iconUrl)},
                                      {"messageCount", guild.messageCount},
                                      {"categories", std::move(categories)}});
    }
    return json::object{{"file", pathToText(file)},
                        {"folder", pathToText(file.parent_path())},
                        {"messageCount", tree.messageCount},
                        {"guilds", std::move(guilds)}};
}

// What a hit shows of its message: its text, else the texts of its embeds, files and poll.
std::string shownText(const model::Message& message) {
    // Non-empty content wins outright. Empty or absent content falls through to the embeds, files
    // and poll.
    if (message.content && !message.content->empty()) {
        return *message.content;
    }
    std::string text;
    const auto add = [&text](const std::optional<std::string>& part) {
        if (part && !part->empty()) {
            // Parts are joined with " · ", so an embed titled "A" and a file "b.png" give "A ·
            // b.png". Empty or missing parts are skipped, so no separator is doubled or leads.
            text += (text.empty() ? "" : " · ") + *part;
        }
    };
    for (const model::Embed& embed : message.embeds) {
        add(embed.title);
        add(embed.description);
    }
    for (const model::Attachment& attachment : message.attachments) {
        add(attachment.filename);
    }
    // The poll and its question are both optional, so both are checked before reading the text.
    if (message.poll && message.poll->question) {
        add(message.poll->question->text);
    }
    return text;
}

// A missing argument, or one that is not an array, gives an empty list. Each element must be a
// string, or `as_string` throws.
std::vector<std::string> stringList(const json::object& args, std::string_view name) {
    std::vector<std::string> values;
    if (const json::value* given = args.if_contains(name); given != nullptr && given->is_array()) {
        for (const json::value& value : given->as_array()) {
            values.emplace_back(value.as_string());
        }
    }
    return values;
}

json::array strings(const std::vector<std::string>& values) {
    json::array array;
    for (const std::string& value : values) {
        array.emplace_back(value);
    }
    return array;
}

// One object per hit, with the hit's text taken from shownText.
json::object searchJson(const archive::SearchResult& result) {
    json::array hits;
    for (const archive::SearchHit& hit : result.hits) {
        hits.push_back(json::object{{"id", hit.message.id},
                                    {"timestamp", hit.message.timestamp},
                                    {"guildId", hit.guildId},
                                    {"guildName", hit.guildName},
                                    {"channelId", hit.channelId},
                                    {"channelName", hit.channelName},
                                    {"authorName", hit.authorName},
                                    {"text", shownText(hit.message)}});
    }
    json::object answer{{"hits", std::move(hits)}, {"words", strings(result.words)}};
    // queryError is added only when the query could not be read. The hits and words keys are
    // present either way.
    if (result.error) {
        answer["queryError"] = messages::messageToJson(*result.error);
    }
    return answer;
}

// Runs `read` over the archive opened for reading; the archive's failures become its messages.
template <typename Read>
CommandResult withArchive(const fs::path& file, Read read) {
    try {
        std::unique_ptr<archive::Database> database = archive::openArchiveForReading(file);
        // A MessageError from the read passes through unchanged. Any other exception is handed to
        // raiseArchiveError together with the file.
        try {
            return read(*database);
        } catch (const messages::MessageError&) {
            throw;
        } catch (const std::exception& error) {
            archive::raiseArchiveError(error, file);
        }
    } catch (const messages::MessageError& error) {
        // Failures from opening or reading end here as a failed command carrying the archive's own
        // message.
        return CommandResult::failure(error.message());
    }
}

// Forwards a site build's progress no more often than a smooth bar needs, and whenever another
// channel is done.
class SiteProgressEvents {
  public:
    explicit SiteProgressEvents(EventSink& events) : events_(events) {}

    // Forwards when the count of finished channels changed, or when 100 ms have passed since the
    // last forward. With done staying at 3 and calls at 0, 40 and 120 ms, the first call passes
    // because lastDone_ starts at the largest size_t. The call at 40 ms is dropped, and the one at
    // 120 ms passes.
    void report(double fraction, std::size_t done, std::size_t total) {
        const auto now = std::chrono::steady_clock::now();
        if (done == lastDone_ && now - last_ < INTERVAL) {
            return;
        }
        last_ = now;
        lastDone_ = done;
        events_.emit(ARCHIVE_SITE_PROGRESS_EVENT,
                     json::object{{"fraction", fraction}, {"channelsDone", done}, {"channelsTotal", total}});
    }

  private:
    static constexpr std::chrono::milliseconds INTERVAL{100};
    EventSink& events_;
    std::chrono::steady_clock::time_point last_{};
    // Starts at a value no real channel count reaches, so the first report is forwarded.
    std::size_t lastDone_ = static_cast<std::size_t>(-1);
};

CommandResult buildSite(const json::object& args, SingleRun& builds, EventSink& events) {
    // begin gives null while another build holds the run.
    const std::shared_ptr<discord::Cancellation> cancellation = builds.begin();
    if (!cancellation) {
        return CommandResult::failure(messages::Message("site.alreadyBuilding"));
    }
    // The scope ends the run on every return, including the failure paths, so a later build can
    // start.
    const SingleRun::Scope endOfBuild{builds};
    archive::SiteOptions options;
    options.archive = archiveFileOfArgs(args);
    options.outputDirectory = pathArg(args, "outputPath");
    // The locale is optional, and a non-string value is ignored. Either way, options keeps its
    // default.
    if (const json::value* locale = args.if_contains("locale"); locale != nullptr && locale->is_string()) {
        options.locale = std::string(locale->get_string());
    }
    SiteProgressEvents progress(events);
    try {
        // The cancellation is passed as a raw pointer. The shared_ptr held above keeps it alive
        // for the whole call.
        archive::buildSite(
            options,
            [&progress](double fraction, std::size_t done, std::size_t total) {
                progress.report(fraction, done, total);
            },
            cancellation.get());
    } catch (const messages::MessageError& error) {
        return CommandResult::failure(error.message());
    }
    // The index path is the output folder plus "index.html", e.g. out/site gives
    // out/site/index.html.
    return CommandResult::success(
        json::object{{"folder", pathToText(options.outputDirectory)},
                     {"index", pathToText(options.outputDirectory / "index.html")}});
}

}  // namespace

// The handlers keep references to the platform and the event sink taken from `services`, so those
// must outlive the table.
void registerArchiveCommands(CommandTable& table, const AppServices& services) {
    table.add("archive_open", {{"path", ArgType::String}}, [](const json::object& args) {
        // The file is resolved once, both to open the archive and to echo it in the answer.
        const fs::path file = archiveFileOfArgs(args);
        return withArchive(file, [&file](archive::Database& database) {
            return CommandResult::success(treeJson(archive::readArchiveTree(database), file));
        });
    });
    table.add("archive_search",
              {{"path", ArgType::String},
               {"query", ArgType::String},
               {"guildIds", ArgType::StringArray, true},
               {"channelIds", ArgType::StringArray, true},
               {"limit", ArgType::Integer, true}},
              [](const json::object& args) {
                  archive::SearchRequest request;
                  request.query = std::string(args.at("query").as_string());
                  request.guildIds = stringList(args, "guildIds");
                  request.channelIds = stringList(args, "channelIds");
                  // The limit is used only when it is an integer, clamped to
                  // 1..ARCHIVE_SEARCH_LIMIT: 0 becomes 1 and 9000 becomes 500. When absent, the
                  // request keeps its own default.
                  if (const json::value* limit = args.if_contains("limit"); limit && limit->is_int64()) {
                      request.limit = static_cast<std::size_t>(
                          std::clamp<std::int64_t>(limit->as_int64(), 1, ARCHIVE_SEARCH_LIMIT));
                  }
                  // The request is captured by reference; withArchive runs the lambda before
                  // returning, so it is still alive.
                  return withArchive(archiveFileOfArgs(args), [&request](archive::Database& database) {
                      return CommandResult::success(searchJson(archive::searchArchive(database, request)));
                  });
              });
    PlatformServices& platform = services.platform;
    table.add("archive_open_message",
              {{"path", ArgType::String},
               {"channelId", ArgType::String},
               {"messageId", ArgType::String},
               {"sitePath", ArgType::String, true}},
              [&platform](const json::object& args) {
                  const fs::path file = archiveFileOfArgs(args);
                  const std::string channelId(args.at("channelId").as_string());
                  const std::string messageId(args.at("messageId").as_string());
                  // Exported documents in the archive's folder are searched first.
                  std::optional<fs::path> page =
                      exporter::findExportedPage(file.parent_path(), channelId, messageId);
                  const json::value* site = args.if_contains("sitePath");
                  // The site is searched only when no exported page was found and sitePath is a
                  // string. inSite is then reported as true whenever a page results.
                  const bool inSite = !page && site != nullptr && site->is_string();
                  if (inSite) {
                      page = archive::findSitePage(pathArg(args, "sitePath"), channelId, messageId);
                  }
                  if (!page) {
                      return CommandResult::success(json::object{{"found", false}, {"opened", false}});
                  }
                  // Opens the page at the message's anchor.
                  const bool opened =
                      platform.openPage(pathToText(*page), exporter::messageAnchor(messageId));
                  return CommandResult::success(json::object{
                      {"found", true}, {"file", pathToText(*page)}, {"opened", opened}, {"inSite", inSite}});
              });
    // One SingleRun, captured by value in both the build and cancel handlers, so the two share it
    // and it lives as long as they do.
    auto builds = std::make_shared<SingleRun>();
    EventSink& events = services.events;
    table.add("archive_build_site",
              {{"path", ArgType::String}, {"outputPath", ArgType::String}, {"locale", ArgType::String, true}},
              [builds, &events](const json::object& args) { return buildSite(args, *builds, events); });
    // Answers success whether or not a build was running.
    table.add("archive_site_cancel", {}, [builds](const json::object&) {
        builds->cancel();
        return CommandResult::success();
    });
    // Opens only folders that isArchiveSite accepts, and opens the index with no anchor.
    table.add("archive_open_site", {{"path", ArgType::String}}, [&platform](const json::object& args) {
        const fs::path site = pathArg(args, "path");
        if (!archive::isArchiveSite(site)) {
            return CommandResult::success(json::object{{"found", false}, {"opened", false}});
        }
        const fs::path index = site / "index.html";
        const bool opened = platform.openPage(pathToText(index), "");
        return CommandResult::success(
            json::object{{"found", true}, {"file", pathToText(index)}, {"opened", opened}});
    });
}

}  // namespace sw::app
