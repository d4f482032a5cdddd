/*
 * Builds a browsable site from an archive: the export renders every channel into HTML documents
 * under channels/, the parts of each document are read back to learn which messages each holds,
 * every message is indexed for search under search/, the embedded style and script go to site/,
 * and index.html is made from the catalogue and each channel's page addresses. SiteBuild holds the
 * state these steps share, such as each channel's search number and pages, and writes into a
 * staged folder that is published only when no step threw and the build was not cancelled.
 * Rendering fills the first 80% of the progress, indexing the rest.
 */
#include "engine/archive/site/SiteBuilder.h"

#include <algorithm>
#include <boost/json.hpp>
#include <chrono>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "engine/archive/ArchiveFile.h"
#include "engine/archive/ArchivedAuthorName.h"
#include "engine/archive/database/Statement.h"
#include "engine/archive/site/ChannelPages.h"
#include "engine/archive/site/SearchIndexWriter.h"
#include "engine/archive/site/SiteAssetFiles.h"
#include "engine/archive/site/SiteCatalogue.h"
#include "engine/archive/site/SiteFolder.h"
#include "engine/archive/site/SiteIndexPage.h"
#include "engine/discord/ApiContext.h"
#include "engine/discord/Snowflake.h"
#include "engine/export/BoundText.h"
#include "engine/export/ExportRunner.h"
#include "engine/export/PartitionLimit.h"
#include "engine/export/filter/FilterableMessage.h"
#include "engine/export/state/ExportState.h"
#include "engine/files/FileWriteError.h"
#include "engine/messages/LanguageChoice.h"
#include "engine/messages/MessageCatalogue.h"
#include "engine/messages/MessageError.h"
#include "engine/model/Parse.h"
#include "engine/net/HttpClient.h"
#include "engine/render/message/DateValue.h"

namespace sw::archive {

namespace {

// Rendering the documents takes most of a build; indexing the messages for search the rest.
constexpr double RENDERING_SHARE = 0.8;

// Every message with what a search result shows, oldest first.
constexpr std::string_view MESSAGES = R"sql(
SELECT m.id, m.channel_id, m.json, mb.nick
FROM messages m
JOIN channels c ON c.id = m.channel_id
LEFT JOIN members mb ON mb.guild_id = c.guild_id AND mb.user_id = m.author_id
ORDER BY m.id
)sql";

// Creates the folder and any missing parents; a failure becomes FileWriteError, which run reports
// as an unwritable output.
void makeFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        throw files::FileWriteError("Cannot make the folder " + folder.string(), error);
    }
}

// Passes the build's progress on from whichever thread reports it: one call at a time, never
// going back.
class ProgressReport {
  public:
    // Keeps a reference: the SiteProgress must outlive the report.
    explicit ProgressReport(const SiteProgress& progress) : progress_(progress) {}

    void operator()(double fraction, std::size_t done, std::size_t total) {
        if (!progress_) {
            return;
        }
        std::lock_guard lock(mutex_);
        fraction_ = std::max(fraction_, fraction);
        done_ = std::max(done_, done);
        progress_(fraction_, done_, total);
    }

  private:
    const SiteProgress& progress_;
    std::mutex mutex_;
    double fraction_ = 0;
    std::size_t done_ = 0;
};

// A null cancellation means the build cannot be cancelled.
void stopIfCancelled(const discord::Cancellation* cancellation) {
    if (cancellation != nullptr && cancellation->cancelled()) {
        throw discord::OperationCancelled();
    }
}

// Renders every channel of the archive as the HTML document, through the export reading the
// archive, into the site's channels/ folder; answers each channel's files in part order.
std::unordered_map<std::string, std::vector<std::filesystem::path>> renderChannels(
    const SiteOptions& options, const std::filesystem::path& archiveFile, const std::filesystem::path& site,
    ProgressReport& progress, const discord::Cancellation* cancellation) {
    exporter::ExportOptions o;
    o.fromArchive = archiveFile;
    o.formats = {options.theme == exporter::HtmlTheme::Dark ? exporter::FormatId::HtmlDark
                                                            : exporter::FormatId::HtmlLight};
    o.outputPath = (site / "channels" / "%c.html").string();
    o.locale = options.locale;
    // Every message, as the command line's export without bounds reads them.
    o.after = exporter::boundAt(static_cast<std::int64_t>(discord::DISCORD_EPOCH));
    o.before = exporter::boundAt(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count());
    // An empty limit writes each channel as one file; otherwise parts are cut by size.
    o.partitionMode =
        options.partitionLimit.empty() ? exporter::PartitionMode::None : exporter::PartitionMode::Size;
    o.partitionValue = options.partitionLimit;
    o.downloadAssets = true;
    o.reuseAssets = true;
    o.assetsDirPath = (site / "media").string();
    // The documents sit in channels/, one level below the root, so links to the site's own files
    // go up one folder.
    o.archiveSiteRoot = "../";
    // The export from an archive makes no request; Discord's addresses only name what the
    // documents link to.
    std::unique_ptr<net::HttpClient> http;
    // A client that cannot be made fails the build with site.notBuilt and the client's reason.
    try {
        http = std::make_unique<net::HttpClient>();
    } catch (const std::exception& error) {
        throw messages::MessageError(
            messages::Message("site.notBuilt", {{"reason", messages::plainMessage(error.what())}}));
    }
    exporter::ExportEnvironment environment;
    environment.api =
        std::make_shared<const discord::ApiContext>(discord::ApiContext{*http, discord::Endpoints{}});
    environment.cancellation = cancellation;
    const exporter::ExportResult result =
        exporter::runExport(o, environment, [&progress](const exporter::ExportProgress& p) {
            // The export's percent, 0 to 100, is scaled into the first 80%: 50% rendered reports
            // 0.4.
            progress(RENDERING_SHARE * p.percent / 100.0, p.channelsFinished, p.channelsTotal);
        });
    // Cancellation is checked both on the token and in the result's cancelled list; either one
    // stops the build.
    stopIfCancelled(cancellation);
    if (!result.cancelled.empty()) {
        throw discord::OperationCancelled();
    }
    if (!result.errors.empty()) {
        // Only the first export error is shown.
        throw messages::MessageError(messages::Message("site.notBuilt", {{"reason", result.errors.front()}}));
    }
    // The export's record of its output folder means nothing in a site.
    std::error_code ignored;
    // The file may not exist; any error removing it is ignored.
    std::filesystem::remove(site / "channels" / exporter::STATE_FILE_NAME, ignored);
    std::unordered_map<std::string, std::vector<std::filesystem::path>> files;
    // Each channel's file paths keep the export's part order, which readChannelPages needs for
    // pageOf.
    for (const exporter::ChannelResult& channel : result.results) {
        std::vector<std::filesystem::path>& parts = files[channel.channelId];
        for (const std::string& file : channel.filePaths) {
            parts.emplace_back(file);
        }
    }
    return files;
}

// The texts whose words the export's filter looks at: the content, the embeds' titles, authors,
// descriptions, fields and footers, and the poll's question and answers.
std::string searchableText(const model::Message& message) {
    const exporter::FilterableMessage filterable = exporter::toFilterableMessage(message);
    std::string text = filterable.content;
    // Only non-empty parts are added, each on a new line, so words of two parts never run
    // together.
    const auto add = [&text](const std::optional<std::string>& part) {
        if (part && !part->empty()) {
            text += text.empty() ? "" : "\n";
            text += *part;
        }
    };
    for (const exporter::FilterableEmbed& embed : filterable.embeds) {
        add(embed.title);
        add(embed.authorName);
        add(embed.description);
        for (const exporter::FilterableEmbedField& field : embed.fields) {
            add(field.name);
            add(field.value);
        }
        add(embed.footerText);
    }
    if (filterable.poll) {
        add(filterable.poll->question);
        for (const std::optional<std::string>& answer : filterable.poll->answers) {
            add(answer);
        }
    }
    return text;
}

// Answers the message's text in the build's language, for the search labels.
std::string words(const char* id, const std::string& language) {
    return messages::wordMessage(messages::Message(id), language);
}

class SiteBuild {
  public:
    // The language is derived from the locale, which defaults to en-US when the options leave it
    // empty; archiveFile_ is fixed here and used by every later step.
    SiteBuild(const SiteOptions& options, const SiteProgress& progress,
              const discord::Cancellation* cancellation)
        : options_(options),
          progress_(progress),
          cancellation_(cancellation),
          archiveFile_(archiveFileAt(options.archive)),
          locale_(options.locale.empty() ? "en-US" : options.locale),
          language_(messages::languageOfLocaleName(locale_)) {}

    // Runs the steps in order, each needing what the one before made: the catalogue before
    // rendering, the rendered files before the pages, the pages before the search index.
    void run() {
        // A bad size limit is refused before the archive is opened or anything is written.
        if (!options_.partitionLimit.empty() &&
            !exporter::partitionLimitFrom(exporter::PartitionMode::Size, options_.partitionLimit)) {
            throw messages::MessageError(
                messages::Message("site.badPartition", {{"value", options_.partitionLimit}}));
        }
        std::unique_ptr<Database> database = openArchiveForReading(archiveFile_);
        std::vector<SiteGuild> catalogue;
        try {
            catalogue = readSiteCatalogue(*database);
        } catch (const std::exception& error) {
            // Errors reading the catalogue go through raiseArchiveError with the archive's path.
            raiseArchiveError(error, archiveFile_);
        }
        // The message total is the denominator of the indexing progress.
        forEachSiteChannel(catalogue, [this](const SiteGuild&, const SiteChannel& channel) {
            totalMessages_ += channel.messageCount;
        });
        // Everything is written below the staged folder's path; publish is reached only if nothing
        // threw.
        StagedSiteFolder folder(options_.outputDirectory);
        const std::filesystem::path& site = folder.path();
        try {
            const auto files = renderChannels(options_, archiveFile_, site, progress_, cancellation_);
            SiteIndexSettings index{options_.theme, locale_, language_, {}};
            std::vector<SearchChannel> searchChannels;
            forEachSiteChannel(catalogue, [&](const SiteGuild& guild, const SiteChannel& channel) {
                const auto found = files.find(channel.id);
                // Channels the export wrote no file for get no search number and no pages, so
                // their messages are skipped when indexing.
                if (found == files.end() || found->second.empty()) {
                    return;
                }
                ChannelPages pages = readChannelPages(site, found->second);
                // The number is the channel's position both in searchChannels and in pages_, which
                // are pushed together; writeSearchIndex indexes pages_ by it.
                channelNumbers_.emplace(channel.id, static_cast<std::uint32_t>(searchChannels.size()));
                searchChannels.push_back({guild.name, channel.name, pages.addresses});
                index.pages.emplace(channel.id, pages.addresses);
                pages_.push_back(std::move(pages));
            });
            writeSearchIndex(*database, site, searchChannels);
            writeAssets(site);
            writeSiteFile(site / "index.html", siteIndexPage(catalogue, index));
        } catch (const files::FileWriteError& error) {
            throw messages::MessageError(
                messages::Message("site.outputUnwritable",
                                  {{"folder", options_.outputDirectory.string()}, {"detail", error.what()}}));
        }
        // Checked once more so a cancelled build is never published.
        stopIfCancelled(cancellation_);
        folder.publish();
        // Done and total here are both the count of channels with pages.
        progress_(1.0, pages_.size(), pages_.size());
    }

  private:
    void writeSearchIndex(Database& database, const std::filesystem::path& site,
                          const std::vector<SearchChannel>& channels) {
        makeFolder(site / "search");
        SearchIndexWriter index(site / "search");
        // Message and write errors are rethrown unchanged so run can report them; anything else,
        // such as a database failure, goes through raiseArchiveError.
        try {
            // Rows come in id order, oldest first, as SearchIndexWriter::add needs to number them;
            // the inner join drops messages with no channel row.
            Statement rows(database, MESSAGES);
            std::uint64_t done = 0;
            while (rows.step()) {
                ++done;
                // Every 1000 rows: a cancellation check and a report. Example: 5,000 of 20,000
                // messages gives 0.8 + 0.2 × 0.25 = 0.85; max(1, …) keeps an empty total from
                // dividing by zero.
                if (done % 1000 == 0) {
                    stopIfCancelled(cancellation_);
                    progress_(
                        RENDERING_SHARE + (1 - RENDERING_SHARE) * static_cast<double>(done) /
                                              static_cast<double>(std::max<std::uint64_t>(1, totalMessages_)),
                        pages_.size(), pages_.size());
                }
                const auto channel = channelNumbers_.find(rows.text(1));
                // Messages of channels without a document have nothing to link to.
                if (channel == channelNumbers_.end()) {
                    continue;
                }
                const std::string json = rows.text(2);
                boost::system::error_code error;
                const boost::json::value value = boost::json::parse(json, error);
                const std::optional<model::Message> message =
                    error ? std::nullopt : model::parseMessage(value);
                if (!message) {
                    continue;  // not a message this program wrote: no document shows it either
                }
                const std::uint64_t id = static_cast<std::uint64_t>(rows.integer(0));
                SearchDocument document;
                document.channel = channel->second;
                // The row's integer id picks the part whose first message is at or before it.
                document.page = pages_[channel->second].pageOf(id);
                document.messageId = message->id;
                // An unreadable timestamp becomes 0.
                document.timeMs = render::parseDateValue(message->timestamp).value_or(0);
                // Column 3 is the author's nick in the channel's guild, if one is stored.
                document.author = archivedAuthorName(*message, rows.optionalText(3));
                document.text = searchableText(*message);
                index.add(document);
            }
        } catch (const messages::MessageError&) {
            throw;
        } catch (const files::FileWriteError&) {
            throw;
        } catch (const std::exception& error) {
            raiseArchiveError(error, archiveFile_);
        }
        // Texts for the search interface, stored in site.js, in the build's language.
        const boost::json::object labels{
            {"search", words("site.search", language_)},
            {"searchPlaceholder", words("site.searchPlaceholder", language_)},
            {"noResults", words("site.noResults", language_)},
            {"resultCount", words("site.resultCount", language_)},
            {"resultCountShown", words("site.resultCountShown", language_)},
            {"searchFailed", words("site.searchFailed", language_)},
        };
        // finish's byte count is not used here.
        index.finish(channels, labels, locale_);
    }

    // Only the file name of each embedded path is kept, so all assets land directly in site/.
    static void writeAssets(const std::filesystem::path& site) {
        makeFolder(site / "site");
        for (const EmbeddedFile& file : siteAssetFiles()) {
            writeSiteFile(
                site / "site" / std::filesystem::path(file.path).filename(),
                std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
        }
    }

    // Held by reference: the options must outlive the build, as they do in buildSite.
    const SiteOptions& options_;
    ProgressReport progress_;
    const discord::Cancellation* cancellation_;
    std::filesystem::path archiveFile_;
    std::string locale_;
    std::string language_;
    std::uint64_t totalMessages_ = 0;
    // Channel id to its search number, which is also its index into pages_.
    std::unordered_map<std::string, std::uint32_t> channelNumbers_;
    std::vector<ChannelPages> pages_;
};

}  // namespace

// Each call builds with a fresh SiteBuild, so no state carries from one build to the next.
void buildSite(const SiteOptions& options, const SiteProgress& progress,
               const discord::Cancellation* cancellation) {
    SiteBuild(options, progress, cancellation).run();
}

}  // namespace sw::archive
