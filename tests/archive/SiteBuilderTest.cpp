/*
 * Tests how buildSite turns an archive into a browsable site. The fixture first runs an archive
 * export of three channels over the fake server, and each test then builds from that archive into
 * `site_` through SiteOptions. `registered` and `shardWords` read the search index back: the first
 * strips the script call around a file's JSON, the second decodes a shard's word lists. The tests
 * cover the index page's order and escaping, progress reports, search numbering, how an earlier
 * site is replaced or kept, the inputs that are refused, and how siteWords splits text.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <fstream>
#include <sstream>

#include "../export/ExportWorld.h"
#include "engine/archive/site/SearchIndexWriter.h"
#include "engine/archive/site/SiteBuilder.h"
#include "engine/archive/site/SiteWords.h"
#include "engine/export/ExportRunner.h"
#include "engine/messages/MessageError.h"

namespace sw::archive {
namespace {

using exporter::testing::M1;
using exporter::testing::M2;
using exporter::testing::M3;
using exporter::testing::M4;
using exporter::testing::M5;
using sw::testing::readFile;

// A channel name that is markup: the index page must show it escaped, never as it is.
constexpr const char* HOSTILE_NAME = "<img src=x onerror=alert(1)>";
// The search test numbers this message 2, so it falls between M2 and M3 in age; the news message
// below is numbered 6, the newest.
constexpr const char* IN_THREAD = "1191169417543680001";
constexpr const char* IN_NEWS = "1191170172518400001";

// Two guilds: the first has a channel with a hostile name in the category "Text" and a thread of
// it, the second a channel of its own. "harbour" is in both guilds.
std::string siteWorld() {
    // The content goes through boost::json::serialize so that quotes and markup in the text become
    // a valid JSON string.
    const auto message = [](const char* id, const char* content) {
        return R"({"id": ")" + std::string(id) + R"(", "author": "100", "content": )" +
               boost::json::serialize(boost::json::value(content)) + "}";
    };
    return R"({
  "tokens": [{"token": "user-token", "user_id": "100"}],
  "users": [{"id": "100", "username": "alice", "global_name": "Alice", "discriminator": "0", "avatar": null}],
  "guilds": [
    {"id": "200", "name": "Guild A", "icon": null, "roles": [], "members": [],
     "channels": [{"id": "300", "type": 4, "name": "Text", "position": 0},
                  {"id": "301", "type": 0, "name": "<img src=x onerror=alert(1)>", "parent_id": "300", "position": 0},
                  {"id": "303", "type": 11, "name": "a thread", "parent_id": "301",
                   "thread_metadata": {"archived": false, "archive_timestamp": "2024-01-01T00:00:00+00:00"}}]},
    {"id": "210", "name": "Guild B", "icon": null, "roles": [], "members": [],
     "channels": [{"id": "311", "type": 0, "name": "news", "position": 0}]}],
  "messages": {
    "301": [)" +
           message(M1, "morning") + "," + message(M2, "the Harbour is busy") + "," +
           message(M3, "<b>not bold</b>") + "," + message(M4, "Café au lait") + "," + message(M5, "evening") +
           R"(],
    "303": [)" +
           message(IN_THREAD, "in the thread") +
           R"(],
    "311": [)" +
           message(IN_NEWS, "harbour news!") + R"(]
  }
})";
}

// Builds the record the export selects a channel by. The parent fields stay empty for a channel
// with no category, as 311 has.
discord::ChannelRecord channelRecord(std::string id, std::string name, int type, std::string guildId,
                                     std::string guildName, std::optional<std::string> parentId = {},
                                     std::optional<std::string> parentName = {}) {
    discord::ChannelRecord channel;
    channel.id = std::move(id);
    channel.name = std::move(name);
    channel.type = type;
    channel.guildId = std::move(guildId);
    channel.guildName = std::move(guildName);
    channel.parentId = std::move(parentId);
    channel.parentName = std::move(parentName);
    return channel;
}

// What a file of the search index registers: the value passed to its swSearch function.
boost::json::value registered(const std::filesystem::path& file) {
    const std::string text = readFile(file);
    // The site file's value starts right after its first '('. Other files pass an argument before
    // the value, so their value starts after the first ", ". Either way, the value ends at the
    // last ')'.
    const std::size_t start = text.starts_with("swSearch.site(") ? text.find('(') + 1 : text.find(", ") + 2;
    return boost::json::parse(text.substr(start, text.rfind(')') - start));
}

// The words of a shard of the search index, each with its message numbers.
std::map<std::string, std::vector<std::uint32_t>> shardWords(const std::filesystem::path& search,
                                                             std::uint32_t shard) {
    std::map<std::string, std::vector<std::uint32_t>> words;
    // Shard n is stored in the file w<n>.js.
    const boost::json::value shardFile = registered(search / ("w" + std::to_string(shard) + ".js"));
    for (const auto& [word, list] : shardFile.as_object()) {
        std::uint32_t value = 0;
        std::stringstream steps{std::string(list.as_string())};
        for (std::string step; std::getline(steps, step, ',');) {
            // Each list holds comma-separated base-36 gaps, and the running sum gives the numbers.
            // For example, "1,5" yields 1 then 6, the {1, 6} expected for "harbour".
            value += static_cast<std::uint32_t>(std::stoul(step, nullptr, 36));
            words[std::string(word)].push_back(value);
        }
    }
    return words;
}

// The world exported into an archive, from which the sites are built.
class SiteBuilderTest : public exporter::testing::ExportWorldTest {
  protected:
    // The export is limited to one day and written as an archive only. The trailing slash marks
    // the output path as a folder.
    SiteBuilderTest() : ExportWorldTest(siteWorld()) {
        exporter::ExportOptions o;
        o.token = "user-token";
        o.allChannels = {channelRecord("301", HOSTILE_NAME, 0, "200", "Guild A", "300", "Text"),
                         channelRecord("303", "a thread", 11, "200", "Guild A", "301", HOSTILE_NAME),
                         channelRecord("311", "news", 0, "210", "Guild B")};
        o.selectedChannels = o.allChannels;
        o.after = "2024/01/01 00:00:00";
        o.before = "2024/01/02 00:00:00";
        o.formats = {exporter::FormatId::Archive};
        o.outputPath = (folder_ / "out").string() + "/";
        const exporter::ExportResult result = exporter::runExport(o, {api_, nullptr});
        EXPECT_TRUE(result.errors.empty()) << result.errors.front();
        // Clearing the requests lets a test assert that building the site asks the server for
        // nothing.
        server_.clearRequests();
    }

    // A partition of "2" splits channel 301's five messages into three pages (2, 2 and 1), which
    // the index and search checks rely on.
    SiteOptions options(const std::string& partition = "") const {
        return {folder_ / "out", site_, "", partition};
    }

    // This folder is not created by the fixture; the refusal test checks that it still does not
    // exist afterwards.
    const std::filesystem::path site_ = folder_ / "site";
};

TEST_F(SiteBuilderTest, WritesTheIndexEveryChannelAndASearchIndexOfTheirWords) {
    std::vector<double> fractions;
    // Only the fraction from the progress callback is kept; it must never go down and must end at
    // exactly 1.0.
    buildSite(
        options("2"), [&](double fraction, std::size_t, std::size_t) { fractions.push_back(fraction); },
        nullptr);
    // The build reads only the archive, so no request may reach the fake server.
    EXPECT_TRUE(server_.requests().empty()) << server_.requests().front().path;
    ASSERT_FALSE(fractions.empty());
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_EQ(fractions.back(), 1.0);

    const std::string index = readFile(site_ / "index.html");
    EXPECT_EQ(index.find(HOSTILE_NAME), std::string::npos);
    // Guild A, its category, the channel with its three parts and the thread under it; Guild B.
    const std::vector<std::string> order = {
        "Guild A",
        ">Text</h3>",
        "href=\"channels/301%20%5Bpart%201%5D.html\">&lt;img src=x onerror=alert(1)&gt;</a>",
        "5 messages",
        "1/1/24, 12:01\u202FAM – 1/1/24, 12:05\u202FAM",  // ICU puts a narrow space before AM
        "href=\"channels/301%20%5Bpart%201%5D.html\">part 1</a>",
        "href=\"channels/301%20%5Bpart%202%5D.html\">part 2</a>",
        "href=\"channels/301%20%5Bpart%203%5D.html\">part 3</a>",
        "<ul class=\"site-threads\">",
        "href=\"channels/303.html\">a thread</a>",
        "1 messages",
        "Guild B",
        "href=\"channels/311.html\">news</a>"};
    // Each string is searched for from the end of the previous match, so the loop checks order as
    // well as presence.
    std::size_t at = 0;
    for (const std::string& expected : order) {
        const std::size_t found = index.find(expected, at);
        ASSERT_NE(found, std::string::npos) << expected;
        at = found + expected.size();
    }
    // Channel pages sit one folder down, so each must load the shared search script with a
    // relative site root of "../".
    for (const char* page :
         {"301 [part 1].html", "301 [part 2].html", "301 [part 3].html", "303.html", "311.html"}) {
        EXPECT_NE(readFile(site_ / "channels" / page)
                      .find("<script src=\"../site/search.js\" data-site-root=\"../\" defer></script>"),
                  std::string::npos)
            << page;
    }
    EXPECT_TRUE(std::filesystem::is_regular_file(site_ / "site" / "search.js"));
    EXPECT_TRUE(std::filesystem::is_regular_file(site_ / "site" / "site.css"));

    // Messages are numbered oldest first, over every channel.
    const boost::json::object site = registered(site_ / "search" / "site.js").as_object();
    // A word's shard is found with the same searchShardOf over the shard count that the site file
    // records.
    const auto shards = static_cast<std::uint32_t>(site.at("shards").as_int64());
    // Numbers start at 0 and follow message age across all channels: M1=0, M2=1, the thread's
    // message=2, M3=3, M4=4, M5=5, news=6. Markup in a text is indexed as words, so "<b>" yields
    // "b".
    const std::pair<std::string, std::vector<std::uint32_t>> words[] = {
        {"harbour", {1, 6}}, {"café", {4}}, {"not", {3}}, {"b", {3}}, {"thread", {2}}};
    for (const auto& [word, numbers] : words) {
        EXPECT_EQ(shardWords(site_ / "search", searchShardOf(word, shards))[word], numbers) << word;
    }
    // A message names its channel, the part that holds it and its anchor, and keeps its text as it is.
    const boost::json::array documents = registered(site_ / "search" / "d0.js").as_array();
    ASSERT_EQ(documents.size(), 7u);
    EXPECT_EQ(documents[4], (boost::json::array{0, 1, M4, 1704067440000, "Alice", "Café au lait"}));
    EXPECT_EQ(documents[3].as_array()[5], "<b>not bold</b>");
    EXPECT_EQ(documents[6].as_array()[0], 2);
    // Channel entries follow the index's order. The name is stored as it is, and the part links
    // are percent-encoded like the page's hrefs.
    EXPECT_EQ(site.at("channels").as_array()[0],
              (boost::json::array{"Guild A", HOSTILE_NAME,
                                  boost::json::array{"channels/301%20%5Bpart%201%5D.html",
                                                     "channels/301%20%5Bpart%202%5D.html",
                                                     "channels/301%20%5Bpart%203%5D.html"}}));
    EXPECT_EQ(site.at("labels").at("noResults"), "No results");
}

// A second build replaces the whole folder, so the extra file is gone. A build cancelled before it
// starts throws and leaves the previous site untouched.
TEST_F(SiteBuilderTest, ReplacesAnEarlierSiteAndKeepsItWhenABuildStops) {
    buildSite(options(), {}, nullptr);
    std::ofstream(site_ / "note.txt") << "an earlier site";
    buildSite(options(), {}, nullptr);
    EXPECT_FALSE(std::filesystem::exists(site_ / "note.txt"));

    std::ofstream(site_ / "note.txt") << "an earlier site";
    discord::Cancellation cancelled;
    cancelled.cancel();
    EXPECT_THROW(buildSite(options(), {}, &cancelled), discord::OperationCancelled);
    EXPECT_EQ(readFile(site_ / "note.txt"), "an earlier site");
    // Nothing of the stopped build is left beside it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    // Only the archive and the kept site remain in the test folder; no working folder of the
    // cancelled build is left.
    EXPECT_EQ(names, (std::vector<std::string>{"out", "site"}));
}

// Each case must throw a MessageError with the given ID. The files and folders given as input must
// keep their content, and `site_` must never be created.
TEST_F(SiteBuilderTest, RefusesWhatItCannotUseAndLeavesItAsItWas) {
    std::filesystem::create_directory(folder_ / "busy");
    std::ofstream(folder_ / "busy" / "mine.txt") << "keep";
    std::ofstream(folder_ / "not-an-archive.sqlite") << "hello";
    std::ofstream(folder_ / "a-file") << "keep";
    // "lots" is not a number of messages, and a site inside a regular file cannot be created.
    const struct {
        SiteOptions options;
        const char* message;
    } cases[] = {
        {{folder_ / "missing.sqlite", site_, "", ""}, "archive.missing"},
        {{folder_ / "not-an-archive.sqlite", site_, "", ""}, "archive.notAnArchive"},
        {{folder_ / "out", folder_ / "busy", "", ""}, "site.outputNotEmpty"},
        {{folder_ / "out", folder_ / "a-file", "", ""}, "site.outputNotFolder"},
        {{folder_ / "out", site_, "", "lots"}, "site.badPartition"},
        {{folder_ / "out", folder_ / "a-file" / "site", "", ""}, "site.outputUnwritable"},
    };
    for (const auto& c : cases) {
        try {
            buildSite(c.options, {}, nullptr);
            // Reaching this line means the build did not throw.
            ADD_FAILURE() << c.message << ": built";
        } catch (const messages::MessageError& error) {
            EXPECT_EQ(error.message().id, c.message);
        }
    }
    EXPECT_EQ(readFile(folder_ / "busy" / "mine.txt"), "keep");
    EXPECT_EQ(readFile(folder_ / "a-file"), "keep");
    EXPECT_FALSE(std::filesystem::exists(site_));
}

// Apostrophes and punctuation split words, a decomposed é is composed, and Greek capitals are
// lowercased.
TEST(SiteWords, AreComposedLowerCaseRunsOfLettersMarksDigitsAndUnderscores) {
    const struct {
        const char* text;
        std::vector<std::string> words;
    } cases[] = {
        {"Hello, WORLD! it's 2024", {"hello", "world", "it", "s", "2024"}},
        {"CAFE\xCC\x81 Café snake_case", {"café", "café", "snake_case"}},  // a decomposed é is composed
        {"東京タワー に 行く", {"東京タワー", "に", "行く"}},
        {"ΟΔΥΣΣΕΑΣ नमस्ते", {"οδυσσεας", "नमस्ते"}},
        {"<b>bold</b> https://example.com/a?b=c",
         {"b", "bold", "b", "https", "example", "com", "a", "b", "c"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(siteWords(c.text), c.words) << c.text;
    }
    // A word longer than the limit is dropped, not shortened, while a word exactly at the limit is
    // kept.
    EXPECT_TRUE(siteWords(std::string(SITE_WORD_MAX_CHARACTERS + 1, 'a')).empty());
    EXPECT_EQ(siteWords(std::string(SITE_WORD_MAX_CHARACTERS, 'a')).size(), 1u);
}

}  // namespace
}  // namespace sw::archive
