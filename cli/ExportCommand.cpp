/*
 * Builds the `export` subcommand. CLI11 fills an ExportCommandOptions owned by the callback, and
 * runnerOptions checks those raw strings and translates them into exporter::ExportOptions.
 * runExportCommand takes one of two paths. It either renders from an archive with no token, or
 * opens an account session, connects with the token to load the channel list and passes that on.
 * Both paths end in runAndReport, which runs the export with a progress view and Ctrl-C
 * cancellation, prints files to stdout and messages to stderr, and chooses the exit status. Usage
 * problems surface as UsageError and status 2 before any connection is made.
 */
#include "cli/ExportCommand.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "cli/AccountOptions.h"
#include "cli/ExportProgressView.h"
#include "cli/InterruptWatch.h"
#include "cli/LocalTimeBounds.h"
#include "cli/TerminalLanguage.h"
#include "cli/TerminalText.h"
#include "engine/discord/Catalogue.h"
#include "engine/discord/ChannelResolution.h"
#include "engine/discord/DiscordApiClient.h"
#include "engine/discord/Snowflake.h"
#include "engine/export/BoundText.h"
#include "engine/export/ExportRunner.h"
#include "engine/export/PartitionLimit.h"
#include "engine/export/documents/DocumentFormats.h"
#include "engine/export/options/ExportOptionNames.h"
#include "engine/net/HttpClient.h"

namespace sw::cli {
namespace {

// CLI11 writes these while parsing; the strings stay unchecked until runnerOptions reads them, and
// their initial values are the defaults shown in help.
struct ExportCommandOptions {
    AccountOptions account;
    std::vector<std::string> channelIds;
    std::string guildId;
    bool all = false;
    bool dm = false;
    std::string format = "txt";
    std::string output = ".";
    std::string after;
    std::string before;
    std::string filter;
    std::string partition;
    bool reverse = false;
    bool markdown = false;
    bool csvForSpreadsheets = false;
    bool media = false;
    bool reuseMedia = false;
    std::string mediaDir;
    std::string locale;
    bool utc = false;
    std::string threads = "none";
    int parallel = 4;
    std::string rateLimit = "optimal";
    bool sync = false;
    bool resume = false;
    std::string fromArchive;
};

// Lists the allowed words in the order given, e.g. ("--threads", {active, all, none}, "some")
// gives "--threads must be one of active, all, none, not 'some'".
[[noreturn]] void refuseWord(const char* option, const std::vector<std::string>& words,
                             const std::string& value) {
    std::string choices;
    for (const std::string& word : words) {
        choices += (choices.empty() ? "" : ", ") + word;
    }
    throw UsageError(std::string(option) + " must be one of " + choices + ", not '" + value + "'");
}

template <typename Value, std::size_t N>
Value valueOfWord(const exporter::OptionNames<Value, N>& names, const std::string& word, const char* option) {
    // refuseWord never returns, so *value is only reached when the word was recognised.
    const std::optional<Value> value = exporter::fromWord(names, word);
    if (!value) {
        refuseWord(option, exporter::sortedWords(names), word);
    }
    return *value;
}

const exporter::DocumentFormat& formatOfWord(const std::string& word) {
    if (const exporter::DocumentFormat* format = exporter::formatByWord(word)) {
        return *format;
    }
    // For an unknown word the message lists every format word, sorted; refuseWord throws, so
    // control never leaves the function without a format.
    std::vector<std::string> words;
    for (const exporter::DocumentFormat& format : exporter::DOCUMENT_FORMATS) {
        words.emplace_back(format.word);
    }
    std::sort(words.begin(), words.end());
    refuseWord("--format", words, word);
}

// Two formats of one list that would write the same file.
std::string sharedExtensionMessage(const exporter::DocumentFormat& first,
                                   const exporter::DocumentFormat& second) {
    // The HTML themes are the case named in the message; any other shared extension gets the
    // generic wording.
    const std::string_view which = first.extension == "html" ? "one HTML theme only" : "one of them only";
    return "--format can hold " + std::string(which) + " (" + std::string(first.word) + " or " +
           std::string(second.word) + "): both write the same ." + std::string(first.extension) + " file";
}

// "-f txt,json,html-dark": the formats, each once, in the order given. Two formats that write
// files of one extension (the HTML themes) cannot go together.
std::vector<exporter::FormatId> formatsOfList(const std::string& list) {
    // Pointers into DOCUMENT_FORMATS serve as identities, so the same format named twice is one
    // entry. "txt, json,txt" yields txt then json. An empty item, as in "txt,", reaches
    // formatOfWord as "" and is refused.
    std::vector<const exporter::DocumentFormat*> formats;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = list.find(',', start);
        std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // Only spaces are trimmed, not tabs. For an item made only of spaces this erases
        // everything.
        item.erase(0, item.find_first_not_of(' '));
        // On an empty item find_last_not_of gives npos, and npos + 1 wraps to 0, so erase(0)
        // leaves it empty instead of failing.
        item.erase(item.find_last_not_of(' ') + 1);
        const exporter::DocumentFormat* format = &formatOfWord(item);
        for (const exporter::DocumentFormat* earlier : formats) {
            // The clash test runs before deduplication. A format repeated with itself passes here
            // because earlier == format, and is then dropped below.
            if (earlier != format && earlier->extension == format->extension) {
                throw UsageError(sharedExtensionMessage(*earlier, *format));
            }
        }
        if (std::find(formats.begin(), formats.end(), format) == formats.end()) {
            formats.push_back(format);
        }
        if (comma == std::string::npos) {
            std::vector<exporter::FormatId> ids;
            for (const exporter::DocumentFormat* chosen : formats) {
                ids.push_back(chosen->id);
            }
            return ids;
        }
        start = comma + 1;
    }
}

exporter::ExportOptions runnerOptions(const ExportCommandOptions& o, const AccountOptions::Account& account) {
    exporter::ExportOptions options;
    options.token = account.token;
    options.tokenKind = account.kind;
    options.formats = formatsOfList(o.format);
    options.outputPath = o.output;
    // Without --after the range starts at Discord's epoch.
    options.after = o.after.empty() ? exporter::boundAt(static_cast<std::int64_t>(discord::DISCORD_EPOCH))
                                    : checkedBound(o.after, "--after");
    // Milliseconds since the Unix epoch, the unit boundAt takes for the default --before.
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    options.before = o.before.empty() ? exporter::boundAt(now) : checkedBound(o.before, "--before");
    // Written as !(before > after), so equal bounds are refused as well as reversed ones.
    if (!(options.before > options.after)) {
        throw UsageError("--before must be later than --after");
    }
    options.locale = o.locale.empty() ? documentLocaleOfEnvironment() : o.locale;
    options.reverseOrder = o.reverse;
    options.formatMarkdown = o.markdown;
    options.csvForSpreadsheets = o.csvForSpreadsheets;
    options.messageFilter = o.filter;
    // Any --partition value selects Size mode. The value is then validated through
    // partitionLimitFrom, and one it cannot read is refused at once.
    options.partitionMode =
        o.partition.empty() ? exporter::PartitionMode::None : exporter::PartitionMode::Size;
    options.partitionValue = o.partition;
    if (!o.partition.empty() && !exporter::partitionLimitFrom(exporter::PartitionMode::Size, o.partition)) {
        throw UsageError("--partition must be a number of messages (100) or a size (10mb), not '" +
                         o.partition + "'");
    }
    options.utcNormalization = o.utc;
    options.rateLimit = valueOfWord(exporter::RATE_LIMIT_NAMES, o.rateLimit, "--rate-limit");
    // Each of --media, --reuse-media and --media-dir turns downloads on, as their help says.
    options.downloadAssets = o.media || o.reuseMedia || !o.mediaDir.empty();
    options.reuseAssets = o.reuseMedia;
    options.assetsDirPath = o.mediaDir;
    options.threadInclusion = valueOfWord(exporter::THREAD_INCLUSION_NAMES, o.threads, "--threads");
    options.parallelLimit = o.parallel;
    options.sync = o.sync;
    options.resume = o.resume;
    options.fromArchive = o.fromArchive;

    for (const std::string& id : o.channelIds) {
        // The argument must parse to exactly one id equal to itself. Anything that parses to no
        // ids, to several, or to a different spelling is refused.
        if (discord::parseIdList(id) != std::vector<std::string>{id}) {
            throw UsageError("-c takes channel, category or thread ids (15 to 25 decimal digits), not '" +
                             id + "'");
        }
        // Accepted ids are joined with single spaces; for -c 1… -c 2… the field reads "1… 2…".
        options.scope.manualChannelIds += (options.scope.manualChannelIds.empty() ? "" : " ") + id;
    }
    // CLI11 already forbids --guild with --all or --dm. The order here sets the scope when one is
    // given; with only -c or --from-archive the default scope is kept.
    if (!o.guildId.empty()) {
        if (!discord::isDiscordId(o.guildId)) {
            throw UsageError("--guild must be a guild id (decimal digits), not '" + o.guildId + "'");
        }
        options.scope.scope = "guild";
        options.scope.guildId = o.guildId;
    } else if (o.all) {
        options.scope.scope = "all";
    } else if (o.dm) {
        options.scope.scope = "dm";
    } else if (o.channelIds.empty() && o.fromArchive.empty()) {
        throw UsageError("say what to export: -c ID …, --guild ID, --all or --dm");
    }
    return options;
}

// Runs the export with its progress on the terminal and Ctrl-C as a cancel, then reports what it
// did; the exit status.
int runAndReport(const exporter::ExportOptions& options,
                 const std::shared_ptr<const discord::ApiContext>& api) {
    discord::Cancellation cancellation;
    ExportProgressView view(stderr);
    exporter::ExportResult result;
    {
        // The watch lives only for the run, so Ctrl-C turns into a cancellation of the export only
        // while it is running.
        InterruptWatch watch(cancellation);
        result =
            exporter::runExport(options, {api, &cancellation},
                                [&view](const exporter::ExportProgress& progress) { view.update(progress); });
    }
    // Erases the progress block before anything is printed, so the report does not mix with
    // progress lines.
    view.finish();
    if (!options.token.empty()) {
        // Runs only when a token was used; archive runs carry an empty token.
        discord::DiscordApiClient::clearForToken(options.token);
    }

    for (const std::string& file : result.files) {
        // Only written file paths go to stdout, one per line; every message below goes to stderr,
        // so stdout can be piped on.
        std::cout << visibleOnTerminal(file) << "\n";
    }
    const auto say = [](messages::Message message) {
        std::cerr << visibleOnTerminal(inTerminalLanguage(message)) << "\n";
    };
    for (const messages::Message& warning : result.warnings) {
        say(messages::Message("cli.warning", {{"text", warning}}));
    }
    for (const messages::Message& error : result.errors) {
        say(messages::Message("cli.error", {{"text", error}}));
    }
    for (const std::string& name : result.upToDate) {
        say(messages::Message("cli.upToDate", {{"name", name}}));
    }
    if (!result.cancelled.empty()) {
        std::string names;
        for (const std::string& name : result.cancelled) {
            names += (names.empty() ? "" : " ") + name;
        }
        say(messages::Message("cli.cancelled", {{"names", names}}));
    }
    say(messages::Message("cli.exported", {{"count", std::to_string(result.count)},
                                           {"files", std::to_string(result.files.size())}}));
    // An interruption or any cancelled channel gives 130, even when errors also occurred;
    // otherwise any error gives 1.
    if (wasInterrupted() || !result.cancelled.empty()) {
        return 130;
    }
    return result.errors.empty() ? 0 : 1;
}

// From an archive: no token, no request; Discord's addresses only name what documents link to.
int runFromArchive(const ExportCommandOptions& o) {
    exporter::ExportOptions options;
    discord::Endpoints endpoints;
    try {
        // The endpoints are still resolved because documents link to Discord's addresses even
        // though no request is made.
        endpoints = o.account.endpoints();
        // An empty Account leaves the token empty and the kind User, so runnerOptions checks every
        // other option as usual.
        options = runnerOptions(o, AccountOptions::Account{});
    } catch (const UsageError& error) {
        std::cerr << "scrollwise-cli: " << error.what() << "\n";
        return 2;
    }
    std::unique_ptr<net::HttpClient> http;
    try {
        http = std::make_unique<net::HttpClient>();
    } catch (const std::exception& error) {
        std::cerr << "scrollwise-cli: " << error.what() << "\n";
        return 1;
    }
    // No connection happens, so allChannels stays empty and the runner works from the archive.
    return runAndReport(options,
                        std::make_shared<const discord::ApiContext>(discord::ApiContext{*http, endpoints}));
}

int runExportCommand(const ExportCommandOptions& o) {
    if (!o.fromArchive.empty()) {
        return runFromArchive(o);
    }
    exporter::ExportOptions options;
    AccountOptions::Session session =
        o.account.open([&](const AccountOptions::Account& account) { options = runnerOptions(o, account); });
    if (session.exitStatus != 0) {
        return session.exitStatus;
    }
    const AccountOptions::Account& account = session.account;
    const auto api =
        std::make_shared<const discord::ApiContext>(discord::ApiContext{*session.http, account.endpoints});
    // Connecting also loads the account's channels, which the runner needs to resolve the scope.
    discord::ConnectionResult connection = discord::connectWithToken(*api, account.token, account.kind);
    if (!connection.ok) {
        std::cerr << "scrollwise-cli: " << inTerminalLanguage(connection.error) << "\n";
        return 1;
    }
    // Dereferenced only after connection.ok; the channel list moves into the options rather than
    // being copied.
    options.allChannels = std::move(*connection.writes.channels);
    return runAndReport(options, api);
}

}  // namespace

void addExportCommand(CLI::App& app, int& status) {
    // The shared_ptr keeps the options alive in the callback after this returns. status is
    // captured by reference, so the caller's int must outlive parsing.
    auto o = std::make_shared<ExportCommandOptions>();
    CLI::App* command = app.add_subcommand("export", "export channels, categories, threads or whole scopes");
    o->account.addTo(*command);
    command->add_option("-c,--channel", o->channelIds, "channel, category or thread ids to export");
    CLI::Option* guild = command->add_option("--guild", o->guildId, "export every channel of this guild");
    CLI::Option* all = command->add_flag("--all", o->all, "export every guild channel and direct message");
    CLI::Option* dm = command->add_flag("--dm", o->dm, "export every direct message");
    // The three scope choices exclude each other; -c may combine with any of them.
    guild->excludes(all)->excludes(dm);
    all->excludes(dm);
    command
        ->add_option(
            "-f,--format", o->format,
            "txt, html-dark, html-light, csv, json or archive; several from one download as a list: txt,json")
        ->capture_default_str();
    command
        ->add_option("-o,--output", o->output,
                     "output file or folder; %G %C %c %T %a %b %d … expand per channel")
        ->capture_default_str();
    command->add_option("--after", o->after,
                        "start, local time 'YYYY/MM/DD HH:MM:SS' (default: Discord's first day)");
    command->add_option("--before", o->before, "end, local time 'YYYY/MM/DD HH:MM:SS' (default: now)");
    command->add_option("--filter", o->filter, "message filter expression");
    command->add_option("-p,--partition", o->partition,
                        "split documents: a message count (100) or a size (10mb)");
    command->add_flag("--reverse", o->reverse, "newest messages first");
    command->add_flag("--markdown", o->markdown, "render markdown in text and CSV documents");
    command->add_flag(
        "--csv-for-spreadsheets", o->csvForSpreadsheets,
        "start CSV cells beginning with = + - @ tab or CR with ' so spreadsheets show them as text");
    command->add_flag("--media", o->media, "download media beside the documents");
    command->add_flag("--reuse-media", o->reuseMedia, "use media files already downloaded (implies --media)");
    command->add_option("--media-dir", o->mediaDir, "folder for media (implies --media)");
    command->add_option("--locale", o->locale,
                        "locale of dates and numbers, such as en-US (default: from LANG)");
    command->add_flag("--utc", o->utc, "show times in UTC");
    command->add_option("--threads", o->threads, "include threads: none, active or all")
        ->capture_default_str();
    command->add_option("--parallel", o->parallel, "channels exported at once")
        ->check(CLI::Range(1, exporter::PARALLEL_LIMIT_MAX))
        ->capture_default_str();
    command->add_option("--rate-limit", o->rateLimit, "optimal, burst or disabled")->capture_default_str();
    CLI::Option* sync = command->add_flag(
        "--sync", o->sync, "only messages after those already exported into the output folder, as new parts");
    command
        ->add_flag("--resume", o->resume, "finish an export that was stopped part-way, with the same options")
        ->excludes(sync);
    command->add_option("--from-archive", o->fromArchive,
                        "render from this archive (its .sqlite file, or the folder holding archive.sqlite) "
                        "instead of Discord: no token, no request; every channel it holds unless -c or "
                        "--guild narrow them");
    // Runs only when `export` was the chosen subcommand, after all its options are parsed.
    command->callback([o, &status] { status = runExportCommand(*o); });
}

}  // namespace sw::cli
