/*
 * Checks that searchArchive over a stored archive returns the same messages, newest first, as the
 * export's message filter applied to the same parsed messages. It also checks narrowing by
 * channel, guild, id range and limit. The fixture writes nine messages into one channel of one
 * guild through ArchiveStore and keeps the parsed messages in memory for filtered(). searched()
 * opens the archive for reading and runs each query with a limit above the message count.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "engine/archive/ArchiveFile.h"
#include "engine/archive/ArchiveStore.h"
#include "engine/archive/search/ArchiveSearch.h"
#include "engine/export/filter/FilterableMessage.h"
#include "engine/export/filter/MessageFilter.h"
#include "engine/model/Parse.h"
#include "support/TestFiles.h"

namespace sw::archive {
namespace {

// Messages that tell the filter's word matching from a plain substring search: word edges,
// case, phrases, CJK, text in embeds and polls, names, mentions, reactions, files and pins.
constexpr const char* MESSAGES = R"json([
  {"id": "1000000000000000001", "type": 0, "timestamp": "2024-01-01T00:00:01+00:00", "content": "a Cat sat here",
   "author": {"id": "1", "username": "alice", "global_name": "Alice"}},
  {"id": "1000000000000000002", "type": 0, "timestamp": "2024-01-01T00:00:02+00:00", "content": "concatenate the lists",
   "author": {"id": "2", "username": "bob"}},
  {"id": "1000000000000000003", "type": 0, "timestamp": "2024-01-01T00:00:03+00:00", "content": "hello  world, hello world",
   "author": {"id": "1", "username": "alice", "global_name": "Alice"},
   "mentions": [{"id": "2", "username": "bob"}]},
  {"id": "1000000000000000004", "type": 0, "timestamp": "2024-01-01T00:00:04+00:00", "content": "今天 天气 很好",
   "author": {"id": "2", "username": "bob"}, "pinned": true},
  {"id": "1000000000000000005", "type": 0, "timestamp": "2024-01-01T00:00:05+00:00", "content": "",
   "author": {"id": "2", "username": "bob"},
   "embeds": [{"title": "Release notes", "description": "the cat update", "fields": [{"name": "go", "value": "fast"}]}]},
  {"id": "1000000000000000006", "type": 0, "timestamp": "2024-01-01T00:00:06+00:00", "content": "vote",
   "author": {"id": "1", "username": "alice", "global_name": "Alice"},
   "poll": {"question": {"text": "Which pet?"}, "answers": [{"answer_id": 1, "poll_media": {"text": "cat"}}]},
   "reactions": [{"emoji": {"id": null, "name": "👍"}, "count": 1}]},
  {"id": "1000000000000000007", "type": 0, "timestamp": "2024-01-01T00:00:07+00:00", "content": "say \"quoted\" AND * NEAR(x)",
   "author": {"id": "3", "username": "carol"},
   "attachments": [{"id": "9", "filename": "cat.png", "content_type": "image/png", "url": "https://cdn/cat.png"}]},
  {"id": "1000000000000000008", "type": 0, "timestamp": "2024-01-01T00:00:08+00:00", "content": "go go go",
   "author": {"id": "3", "username": "carol"}},
  {"id": "1000000000000000009", "type": 0, "timestamp": "2024-01-01T00:00:09+00:00", "content": "café au lait",
   "author": {"id": "1", "username": "alice", "global_name": "Alice"}}
])json";

class ArchiveSearchTest : public ::testing::Test {
  protected:
    // The store is a local of the constructor, so it goes out of scope before any test opens the
    // file.
    ArchiveSearchTest() {
        ArchiveStore store(file_);
        store.writeChannel({"10", "Guild", std::nullopt, {}},
                           {"20", "10", std::nullopt, 0, "general", {}, {}, {}});
        std::vector<ArchivedMessage> page;
        for (model::Message& message : model::parseMessages(boost::json::parse(MESSAGES), true)) {
            messages_.push_back(message);
            ArchivedMessage& archived = page.emplace_back();
            // The json is copied before the message is moved into the page, and messages_ got its
            // copy before either step.
            archived.json = message.json;
            archived.message = std::move(message);
            archived.channelId = "20";
            archived.guildId = "10";
        }
        store.writePage(page);
    }

    std::vector<std::string> searched(const std::string& query) {
        auto database = openArchiveForReading(file_);
        SearchRequest request;
        request.query = query;
        // 100 exceeds the nine stored messages, so no hit is cut off and the lists compare whole.
        request.limit = 100;
        const SearchResult result = searchArchive(*database, request);
        EXPECT_FALSE(result.error) << query;
        std::vector<std::string> ids;
        for (const SearchHit& hit : result.hits) {
            ids.push_back(hit.message.id);
        }
        return ids;
    }

    // What the export's filter keeps of the same messages, newest first.
    std::vector<std::string> filtered(const std::string& query) const {
        const exporter::MessageFilterResult filter = exporter::parseMessageFilter(query);
        std::vector<std::string> ids;
        // MESSAGES lists ids rising, so walking in reverse gives the newest-first order that
        // search returns. An empty query has no filter and keeps everything.
        for (auto message = messages_.rbegin(); message != messages_.rend(); ++message) {
            if (!filter.filter || filter.filter->isMatch(exporter::toFilterableMessage(*message))) {
                ids.push_back(message->id);
            }
        }
        return ids;
    }

    // folder_ is declared before file_, so it is built first, and file_ is derived from it.
    const sw::testing::TemporaryFolder folder_{"archive-search"};
    const std::filesystem::path file_ = folder_ / "archive.sqlite";
    std::vector<model::Message> messages_;
};

TEST_F(ArchiveSearchTest, FindsExactlyWhatTheFilterKeeps) {
    const char* queries[] = {
        "cat",                  // a word, not inside "concatenate"; in content, embeds and polls
        "CAT",                  // case ignored
        "go",                   // shorter than the index reads: the filter decides alone
        "\"hello world\"",      // a phrase as written, one space
        "天气",                 // CJK next to white space
        "caf",                  // a word edge before a non-ASCII letter
        "Release notes",        // two words, both in an embed
        "\"quoted\"",           // quotes and the index's own words are plain text
        "AND",                  //
        "NEAR(x)",              //
        "'say \"quoted'",       //
        "cat -from:bob",        // negation
        "cat | lists",          // or: neither side is required
        "(cat | hello) alice",  // parentheses
        "from:alice",           // no word at all
        "mentions:bob",         //
        "has:image",            //
        "has:pin",              //
        "reaction:👍",           //
        "-cat",                 //
        "",                     // everything
        "nothing-matches-this"  //
    };
    for (const char* query : queries) {
        EXPECT_EQ(searched(query), filtered(query)) << query;
    }
    // Guards against both sides being empty for every query.
    EXPECT_EQ(searched("cat").size(), 3u);  // the table is not vacuous
}

TEST_F(ArchiveSearchTest, NarrowsByChannelGuildTimeAndLimit) {
    auto database = openArchiveForReading(file_);
    const auto ids = [&](SearchRequest request) {
        std::vector<std::string> found;
        for (const SearchHit& hit : searchArchive(*database, request).hits) {
            found.push_back(hit.message.id);
        }
        return found;
    };
    SearchRequest request;
    request.query = "from:alice";
    request.limit = 2;
    // The limit keeps alice's two newest messages, 9 and 6.
    EXPECT_EQ(ids(request), (std::vector<std::string>{"1000000000000000009", "1000000000000000006"}));
    request.limit = 50;
    request.afterId = 1000000000000000001u;
    request.beforeId = 1000000000000000009u;
    // Both id bounds are exclusive: 1 and 9 drop out, leaving 6 and 3.
    EXPECT_EQ(ids(request), (std::vector<std::string>{"1000000000000000006", "1000000000000000003"}));
    request.channelIds = {"21"};
    EXPECT_TRUE(ids(request).empty());
    request.channelIds = {"20"};
    request.guildIds = {"10"};
    EXPECT_EQ(ids(request).size(), 2u);

    // Brace order puts the query first and the limit of 1 last.
    const SearchResult hit = searchArchive(*database, {"hello", {}, {}, {}, {}, 1});
    ASSERT_EQ(hit.hits.size(), 1u);
    EXPECT_EQ(hit.hits[0].guildName, "Guild");
    EXPECT_EQ(hit.hits[0].channelName, "general");
    EXPECT_EQ(hit.hits[0].authorName, "Alice");
    EXPECT_EQ(hit.words, std::vector<std::string>{"hello"});
    // Discord's object as it was stored.
    EXPECT_EQ(boost::json::parse(hit.hits[0].message.json).at("mentions").at(0).at("username"), "bob");
}

TEST_F(ArchiveSearchTest, AQueryThatDoesNotParseIsTheFiltersError) {
    auto database = openArchiveForReading(file_);
    const SearchResult result = searchArchive(*database, {"cat )", {}, {}, {}, {}, 10});
    ASSERT_TRUE(result.error);
    // A query that does not parse returns the filter's own error and no hits.
    EXPECT_EQ(*result.error, *exporter::parseMessageFilter("cat )").error);
    EXPECT_TRUE(result.hits.empty());
}

}  // namespace
}  // namespace sw::archive
