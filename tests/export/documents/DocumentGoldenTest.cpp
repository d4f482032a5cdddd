/*
 * Renders every fixture file in each document format and compares each part byte for byte with its
 * golden file, after structural checks specific to the format. fixtureFiles lists the fixtures in
 * sorted order, loadDocumentFixture and renderParts produce one text per part, and goldenFile
 * names the file expected for that part. JSON parts have their key order and message count checked
 * by expectJsonShape; HTML parts have their div tags balanced and their script tags counted. When
 * SCROLLWISE_UPDATE_GOLDENS is "1", the parts are written over the goldens instead of being
 * compared. The fixture's time zone is held by a guard across all of its formats.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "DocumentFixture.h"
#include "engine/export/documents/html/HtmlDocument.h"
#include "engine/export/documents/json/JsonDocument.h"
#include "support/TestFiles.h"
#include "support/TimeZoneGuard.h"

// Every fixture of fixtures/ rendered in every document format and compared byte for byte with
// golden/. After a deliberate change of output, scripts/update-document-goldens rewrites the
// goldens (review the diff before committing); the test itself never does unless asked to.

namespace sw::exporter {
namespace {

namespace fs = std::filesystem;
using sw::testing::readFile;

// Without SCROLLWISE_SOURCE_DIR, paths start from the current directory, so the test must then run
// from the source root to find fixtures.
fs::path sourceDir() {
    const char* dir = std::getenv("SCROLLWISE_SOURCE_DIR");
    return fs::path(dir ? dir : ".") / "tests/export/documents";
}

// Only the exact value "1" turns updating on; "true" or "yes" leave it off.
bool updating() {
    const char* flag = std::getenv("SCROLLWISE_UPDATE_GOLDENS");
    return flag != nullptr && std::string_view(flag) == "1";
}

// A fixed export time, so that the JSON documents can be compared.
std::chrono::system_clock::time_point exportTime() {
    return std::chrono::system_clock::time_point(
        std::chrono::milliseconds(1709294400123));  // 2024-03-01T12:00:00.123Z
}

// One document format under test, with a factory so that each fixture gets a fresh writer.
struct Format {
    std::string_view suffix;  // golden file name after the fixture's name
    std::function<std::unique_ptr<DocumentWriter>()> create;
    bool onlyWithLightTheme = false;  // the themes differ only in their colours: one fixture shows it
};

// Built once. Its order is the order in which the formats are rendered and checked for each
// fixture.
const std::vector<Format>& formats() {
    static const std::vector<Format> all = {
        {".json", [] { return std::make_unique<JsonDocument>(exportTime); }},
        {".dark.html", [] { return createHtmlDarkDocument(); }},
        {".light.html", [] { return createHtmlLightDocument(); }, true},
    };
    return all;
}

std::vector<fs::path> fixtureFiles() {
    std::vector<fs::path> files;
    // Only .json files count. They are sorted because directory iteration order is unspecified,
    // which keeps failures and rewrites in a stable order.
    for (const auto& entry : fs::directory_iterator(sourceDir() / "fixtures")) {
        if (entry.path().extension() == ".json") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// For fixture fixtures/replies.json, suffix ".dark.html" and 3 parts, part 0 maps to
// golden/replies.file1.dark.html. With a single part the name is golden/replies.dark.html, with no
// ".file" infix.
fs::path goldenFile(const fs::path& fixture, std::string_view suffix, std::size_t part, std::size_t parts) {
    std::string name = fixture.stem().string();
    if (parts > 1) {
        name += ".file" + std::to_string(part + 1);
    }
    return sourceDir() / "golden" / (name + std::string(suffix));
}

// The keys of an object in the order the document wrote them.
std::vector<std::string> keysOf(const boost::json::object& object) {
    std::vector<std::string> keys;
    for (const auto& member : object) {
        keys.emplace_back(member.key());
    }
    return keys;
}

// ASSERT_FALSE inside a void helper only returns from the helper on a parse error; the caller goes
// on to the golden comparison.
void expectJsonShape(const std::string& text, std::size_t expectedMessages, const std::string& where) {
    boost::json::error_code error;
    boost::json::value document = boost::json::parse(text, error);
    ASSERT_FALSE(error) << where << ": " << error.message();
    const boost::json::object& root = document.as_object();
    // The root must have exactly these keys, in exactly this order.
    EXPECT_EQ(keysOf(root), (std::vector<std::string>{"guild", "channel", "dateRange", "exportedAt",
                                                      "messages", "messageCount"}))
        << where;
    EXPECT_EQ(root.at("messages").as_array().size(), expectedMessages) << where;
    EXPECT_EQ(root.at("messageCount").as_int64(), static_cast<std::int64_t>(expectedMessages)) << where;
    static const std::vector<std::string> messageKeys = {
        "id",       "type",      "timestamp",   "timestampEdited", "callEndedTimestamp", "isPinned",
        "content",  "author",    "attachments", "embeds",          "stickers",           "reactions",
        "mentions", "reference", "interaction", "inlineEmojis",    "forwardedMessage",   "poll"};
    for (const boost::json::value& message : root.at("messages").as_array()) {
        // The keys written are the table's keys in the table's order, some optional ones left out.
        std::size_t next = 0;
        for (const std::string& key : keysOf(message.as_object())) {
            while (next < messageKeys.size() && messageKeys[next] != key) {
                ++next;
            }
            EXPECT_LT(next, messageKeys.size()) << where << ": key out of order: " << key;
        }
    }
}

TEST(DocumentGoldens, EveryFixtureInEveryFormatMatchesItsGolden) {
    std::vector<fs::path> fixtures = fixtureFiles();
    ASSERT_FALSE(fixtures.empty());
    for (const fs::path& file : fixtures) {
        DocumentFixture fixture = loadDocumentFixture(file);
        // Held for the rest of this fixture's iteration, so every format renders times in the
        // fixture's zone.
        TimeZoneGuard zone(fixture.timeZone.c_str());
        for (const Format& format : formats()) {
            if (format.onlyWithLightTheme && !fixture.lightTheme) {
                continue;
            }
            std::unique_ptr<DocumentWriter> writer = format.create();
            std::vector<std::string> parts = renderParts(fixture, *writer);
            for (std::size_t i = 0; i < parts.size(); ++i) {
                fs::path golden = goldenFile(file, format.suffix, i, parts.size());
                SCOPED_TRACE(golden.filename().string());
                if (format.suffix == ".json") {
                    // With 5 messages and 2 per part, parts 0, 1 and 2 expect min(2,5), min(2,3)
                    // and min(2,1), that is 2, 2 and 1. With 0 per part, perPart is the full count
                    // and the single part expects every message.
                    std::size_t perPart =
                        fixture.messagesPerPart ? fixture.messagesPerPart : fixture.messages.size();
                    std::size_t expected = std::min(perPart, fixture.messages.size() - i * perPart);
                    expectJsonShape(parts[i], expected, golden.filename().string());
                }
                if (format.suffix.ends_with(".html")) {
                    auto occurrences = [&](std::string_view what) {
                        std::size_t n = 0;
                        for (auto at = parts[i].find(what); at != std::string::npos;
                             at = parts[i].find(what, at + 1)) {
                            ++n;
                        }
                        return n;
                    };
                    // Markup from messages is escaped, so every element is the writer's own.
                    EXPECT_EQ(occurrences("<div"), occurrences("</div>"));
                    // Each HTML part must contain exactly five script openings, whatever the
                    // fixture holds.
                    EXPECT_EQ(occurrences("<script"), 5u);
                }
                // In update mode, the part is written and the comparison skipped, so it passes
                // whatever was rendered. Otherwise a missing golden stops the whole test at the
                // first one.
                if (updating()) {
                    std::ofstream(golden, std::ios::binary) << parts[i];
                    continue;
                }
                ASSERT_TRUE(fs::exists(golden))
                    << "no golden; run scripts/update-document-goldens and review it";
                EXPECT_EQ(parts[i], readFile(golden)) << "differs from " << golden.string();
            }
        }
    }
}

}  // namespace
}  // namespace sw::exporter
