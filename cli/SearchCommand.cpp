/*
 * Implements the search subcommand. The CLI options are validated into an archive::SearchRequest,
 * the archive is opened read-only and searched, and the hits are printed as marked text lines or
 * as a JSON array. Usage, archive and search errors all map to status 2, and an empty result maps
 * to 1. The query's words come back in the result, and printLines uses them to mark where they
 * occur.
 */
#include "cli/SearchCommand.h"

#include <unistd.h>

#include <boost/json.hpp>
#include <filesystem>
#include <iostream>
#include <memory>

#include "cli/AccountOptions.h"
#include "cli/LocalTimeBounds.h"
#include "cli/TerminalLanguage.h"
#include "cli/TerminalText.h"
#include "engine/archive/ArchiveFile.h"
#include "engine/archive/search/ArchiveSearch.h"
#include "engine/discord/Snowflake.h"
#include "engine/export/BoundText.h"
#include "engine/messages/MessageError.h"
#include "engine/model/Snowflake.h"
#include "engine/render/message/DateValue.h"
#include "engine/text/Ascii.h"

namespace sw::cli {
namespace {

struct SearchCommandOptions {
    std::string archive;
    std::string query;
    std::vector<std::string> channelIds;
    std::vector<std::string> guildIds;
    std::string after;
    std::string before;
    std::size_t limit = 50;
    bool json = false;
};

// Turns a local time bound into a snowflake id for the request; a value that gives no snowflake
// becomes 0.
std::uint64_t boundId(const std::string& value, const char* option) {
    return model::snowflakeValue(discord::dateToSnowflake(checkedBound(value, option))).value_or(0);
}

// Every id is checked before any is copied, so one bad id rejects the whole request; "0" is the
// only non-id a guild may be.
archive::SearchRequest requestOf(const SearchCommandOptions& o) {
    archive::SearchRequest request;
    request.query = o.query;
    for (const std::string& id : o.channelIds) {
        if (!discord::isDiscordId(id)) {
            throw UsageError("--channel must be a channel or thread id (decimal digits), not '" + id + "'");
        }
    }
    for (const std::string& id : o.guildIds) {
        if (id != "0" && !discord::isDiscordId(id)) {
            throw UsageError("--guild must be a guild id (decimal digits, 0 for direct messages), not '" +
                             id + "'");
        }
    }
    request.channelIds = o.channelIds;
    request.guildIds = o.guildIds;
    if (!o.after.empty()) {
        request.afterId = boundId(o.after, "--after");
    }
    if (!o.before.empty()) {
        request.beforeId = boundId(o.before, "--before");
    }
    request.limit = o.limit;
    return request;
}

// Where `word` occurs in `text` with ASCII letters in either case: the same places the filter's
// caseless match finds for the words people type.
std::size_t findCaseless(std::string_view text, std::string_view word, std::size_t from) {
    // Tries each start position from `from`; when the word is longer than the rest of the text,
    // the loop never runs and npos comes back.
    for (std::size_t at = from; at + word.size() <= text.size(); ++at) {
        bool same = true;
        for (std::size_t i = 0; i < word.size() && same; ++i) {
            same = text::toLowerAscii(text[at + i]) == text::toLowerAscii(word[i]);
        }
        if (same) {
            return at;
        }
    }
    return std::string_view::npos;
}

// The text on one line, each occurrence of the words between the markers.
std::string marked(std::string text, const std::vector<std::string>& words, std::string_view open,
                   std::string_view close) {
    // Line breaks become spaces first, so each hit prints on one output line.
    for (char& c : text) {
        if (c == '\n' || c == '\r') {
            c = ' ';
        }
    }
    // Marks bytes, not spans: overlapping or adjacent hits of different words merge into one
    // marked run, e.g. "cat" and "ats" in "cats" give «cats».
    std::vector<bool> hit(text.size(), false);
    for (const std::string& word : words) {
        // An empty word would be found at `at` each time and the search would restart at the same
        // place, never ending.
        if (word.empty()) {
            continue;
        }
        // Resuming after the whole match means one word never overlaps itself: "Cats cat" with
        // "cat" hits bytes 0..2 and 5..7, giving «Cat»s «cat».
        for (std::size_t at = findCaseless(text, word, 0); at != std::string_view::npos;
             at = findCaseless(text, word, at + word.size())) {
            std::fill(hit.begin() + static_cast<std::ptrdiff_t>(at),
                      hit.begin() + static_cast<std::ptrdiff_t>(at + word.size()), true);
        }
    }
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The open marker goes before the first byte of a run and the close marker after its last,
        // so each run is wrapped once.
        if (hit[i] && (i == 0 || !hit[i - 1])) {
            out += open;
        }
        out += text[i];
        if (hit[i] && (i + 1 == text.size() || !hit[i + 1])) {
            out += close;
        }
    }
    return out;
}

std::string timeText(const std::string& timestamp) {
    const std::optional<std::int64_t> ms = render::parseDateValue(timestamp);
    // A timestamp that does not parse is shown as stored rather than dropped.
    return ms ? exporter::boundAt(*ms) : timestamp;
}

void printLines(const archive::SearchResult& result) {
    // A terminal shows the words in reverse video; elsewhere they stand between « ».
    const bool terminal = ::isatty(STDOUT_FILENO) != 0;
    const std::string_view open = terminal ? "\x1b[7m" : "«";
    const std::string_view close = terminal ? "\x1b[27m" : "»";
    for (const archive::SearchHit& hit : result.hits) {
        // Names fall back to ids when the archive has no name for the guild or channel.
        const std::string place = (hit.guildName.empty() ? hit.guildId : hit.guildName) + " / " +
                                  (hit.channelName.empty() ? hit.channelId : hit.channelName);
        // Marks go in after the text is made safe for the terminal, so they are the only commands.
        std::cout << timeText(hit.message.timestamp) << "  " << visibleOnTerminal(place) << "  "
                  << visibleOnTerminal(hit.authorName) << ": "
                  << marked(visibleOnTerminal(hit.message.content.value_or("")), result.words, open, close)
                  << "\n";
    }
}

void printJson(const archive::SearchResult& result) {
    boost::json::array hits;
    for (const archive::SearchHit& hit : result.hits) {
        // The error-code overload keeps a stored message that fails to parse from throwing out of
        // the whole listing.
        boost::system::error_code error;
        boost::json::value message = boost::json::parse(hit.message.json, error);
        hits.push_back(boost::json::object{
            {"id", hit.message.id},
            {"timestamp", hit.message.timestamp},
            {"guild_id", hit.guildId},
            {"guild", hit.guildName},
            {"channel_id", hit.channelId},
            {"channel", hit.channelName},
            {"author_id", hit.message.author ? hit.message.author->id : std::string()},
            {"author", hit.authorName},
            {"content", hit.message.content.value_or("")},
            {"message", std::move(message)},
        });
    }
    std::cout << boost::json::serialize(hits) << "\n";
}

int runSearchCommand(const SearchCommandOptions& o) {
    archive::SearchRequest request;
    // Usage errors end here with status 2, before the archive is touched.
    try {
        request = requestOf(o);
    } catch (const UsageError& error) {
        std::cerr << "scrollwise-cli search: " << error.what() << "\n";
        return 2;
    }
    const auto say = [](const messages::Message& message) {
        std::cerr << visibleOnTerminal(inTerminalLanguage(message)) << "\n";
    };
    const std::filesystem::path file = archive::archiveFileAt(o.archive);
    archive::SearchResult result;
    try {
        std::unique_ptr<archive::Database> database = archive::openArchiveForReading(file);
        // Errors from the search itself go to raiseArchiveError along with the file; the outer
        // handler catches only MessageError.
        try {
            result = archive::searchArchive(*database, request);
        } catch (const std::exception& error) {
            archive::raiseArchiveError(error, file);
        }
    } catch (const messages::MessageError& error) {
        say(messages::Message("cli.error", {{"text", error.message()}}));
        return 2;
    }
    if (result.error) {
        say(messages::Message("cli.error", {{"text", *result.error}}));
        return 2;
    }
    // The JSON output is always one array, empty when nothing matched.
    if (o.json) {
        printJson(result);
    } else {
        printLines(result);
    }
    if (result.hits.empty()) {
        // In JSON mode no message goes to stderr, but the exit status is still 1.
        if (!o.json) {
            say(messages::Message("search.noHits"));
        }
        return 1;
    }
    return 0;
}

}  // namespace

void addSearchCommand(CLI::App& app, int& status) {
    // Shared with the callback so the storage CLI11 writes into outlives this function.
    auto o = std::make_shared<SearchCommandOptions>();
    CLI::App* command = app.add_subcommand("search", "search the messages of an archive");
    command
        ->add_option("archive", o->archive,
                     "the archive: its .sqlite file, or the folder holding archive.sqlite")
        ->required();
    command
        ->add_option("query", o->query,
                     "filter expression: words, \"phrases\", from:, mentions:, has:, reaction:, -, |, ( )")
        ->required();
    command->add_option("--channel", o->channelIds, "only these channels (and their threads)");
    command->add_option("--guild", o->guildIds, "only these guilds (0: direct messages)");
    command->add_option("--after", o->after, "only after this local time 'YYYY/MM/DD HH:MM:SS'");
    command->add_option("--before", o->before, "only before this local time 'YYYY/MM/DD HH:MM:SS'");
    // Accepts 1 to 1,000,000, and the help shows the default of 50.
    command->add_option("--limit", o->limit, "at most this many messages")
        ->check(CLI::Range(std::size_t{1}, std::size_t{1'000'000}))
        ->capture_default_str();
    command->add_flag("--json", o->json, "print one JSON array of the messages, each with Discord's object");
    command->callback([o, &status] { status = runSearchCommand(*o); });
}

}  // namespace sw::cli
