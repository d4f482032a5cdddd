/*
 * Checks that messages are worded per language with their arguments filled in, that errors carry
 * both a display and an English log wording, and that every language table has the same ids and
 * placeholders as the English one.
 */
#include <gtest/gtest.h>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>
#include <set>

#include "engine/messages/MessageCatalogue.h"
#include "engine/messages/MessageError.h"
#include "engine/messages/MessageJson.h"
#include "engine/messages/MessageTables.h"

namespace sw::messages {
namespace {

TEST(MessageCatalogue, WordsAMessageInTheChosenLanguageWithItsArguments) {
    // A Message used as an argument is itself worded in the same language before it is put into
    // the outer text.
    const Message refused("resolve.channelUnreachable",
                          {{"id", "42"}, {"reason", Message("rest.failedWithStatus", {{"status", "400"}})}});
    EXPECT_EQ(wordMessage(refused, "zh_CN"), "频道 42 无法访问：请求失败（400）。");
    EXPECT_EQ(wordMessage(refused, "en"), "Channel 42 cannot be reached: The request failed (400).");
    EXPECT_EQ(wordMessage(refused, "de"),
              "Kanal 42 ist nicht erreichbar: Die Anfrage ist fehlgeschlagen (400).");
    // A language with no table is worded as English.
    EXPECT_EQ(wordMessage(refused, "xx"), wordMessage(refused, "en"));
}

TEST(MessageCatalogue, FillsEachPlaceholderOnceAndKeepsTheRest) {
    // A channel name is the user's text: a placeholder inside it is not filled again.
    EXPECT_EQ(
        wordMessage(Message("runner.channelProblem", {{"channel", "{problem}"}, {"problem", "x"}}), "en"),
        "{problem}: x");
    // A missing argument leaves its placeholder in the text as written.
    EXPECT_EQ(wordMessage(Message("runner.channelProblem", {{"channel", "general"}}), "en"),
              "general: {problem}");
    // An unknown id is worded as the id itself.
    EXPECT_EQ(wordMessage(Message("no.such.id"), "en"), "no.such.id");
}

TEST(MessageCatalogue, ErrorsReadAsWrittenAndLogInEnglish) {
    const MessageError error(Message("rest.unauthorized"));
    // what() gives the Chinese wording checked here, whatever language the log uses.
    EXPECT_STREQ(error.what(), "Token 无效或已过期。");
    // The log text is the id, a colon, then the English wording.
    EXPECT_EQ(logText(error.message()), "rest.unauthorized: The token is invalid or has expired.");
    // The JSON form nests each argument message as its own id and args, with no arguments written
    // as an empty object.
    EXPECT_EQ(
        boost::json::serialize(messageToJson(
            Message("resolve.guildUnreachable", {{"id", "7"}, {"reason", Message("rest.forbidden")}}))),
        R"({"id":"resolve.guildUnreachable","args":{"id":"7","reason":{"id":"rest.forbidden","args":{}}}})");
}

// Every "{name}" of ASCII letters in the text. Scanned by hand: GCC 12 warns falsely inside
// std::regex when the sanitizers are on.
std::set<std::string> placeholdersOf(const std::string& text) {
    std::set<std::string> found;
    // Each '{' is tried as a start, including ones inside an earlier failed match.
    for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        std::size_t end = open + 1;
        // Only ASCII letters may form a name, so "{a b}" or "{x1}" never counts.
        while (end < text.size() &&
               ((text[end] >= 'A' && text[end] <= 'Z') || (text[end] >= 'a' && text[end] <= 'z'))) {
            ++end;
        }
        // At least one letter and a '}' right after: "{id}" counts, while "{}" and a '{' at the
        // very end do not.
        if (end > open + 1 && end < text.size() && text[end] == '}') {
            found.insert(text.substr(open, end - open + 1));
        }
    }
    return found;
}

TEST(MessageCatalogue, EveryTableWordsEveryMessageWithTheSamePlaceholders) {
    std::map<std::string, boost::json::object> tables;
    for (const MessageTableSource& source : messageTableSources()) {
        tables[std::string(source.language)] = boost::json::parse(source.json).as_object();
    }
    // The number of shipped tables. Adding or removing a language must change this count.
    ASSERT_EQ(tables.size(), 34u);
    const boost::json::object& reference = tables.at("en");
    for (const auto& [language, table] : tables) {
        SCOPED_TRACE(language);
        // Equal size, together with each English id being found below, means no table has extra
        // ids.
        EXPECT_EQ(table.size(), reference.size());
        for (const auto& [id, text] : reference) {
            SCOPED_TRACE(std::string(id));
            const auto* translated = table.if_contains(id);
            ASSERT_NE(translated, nullptr);
            // Placeholders are compared as sets, so their order and how often they repeat may
            // differ between languages.
            EXPECT_EQ(placeholdersOf(std::string(translated->as_string())),
                      placeholdersOf(std::string(text.as_string())));
        }
    }
    // Chinese readers see every text as first written, whichever of the two tables they use.
    EXPECT_EQ(tables.at("zh_CN"), tables.at("zh_TW"));
}

}  // namespace
}  // namespace sw::messages
