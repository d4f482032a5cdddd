/*
 * Checks the command table's contract: a named command is found, its arguments are checked against
 * their declared types before the handler runs, and results, failures and exceptions come back
 * either as a CommandResult from dispatch or as a JSON reply text from call. One helper builds a
 * table with four commands: a typed handler, a command with only optional arguments, a handler
 * that throws and a handler that fails with a catalogue message. Each test builds its own copy of
 * that table, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include "app/CommandTable.h"

namespace json = boost::json;
using sw::app::ArgType;
using sw::app::CommandResult;
using sw::app::CommandTable;

namespace {

// Each add takes a name, the argument specs as key and type (with an optional flag as third field)
// and a handler that receives the already checked argument object.
CommandTable tableWithWriteFile() {
    CommandTable table;
    table.add("write_file", {{"path", ArgType::String}, {"contents", ArgType::ByteArray}},
              [](const json::object& args) {
                  return CommandResult::success(json::value(args.at("path").as_string()));
              });
    // Both specs set the third field to true, which lets the optional-argument test pass an empty
    // object.
    table.add("pick_output_path", {{"title", ArgType::String, true}, {"defaultPath", ArgType::String, true}},
              [](const json::object&) { return CommandResult::success(); });
    // The handler throws instead of returning, so dispatch itself must turn the exception into an
    // error.
    table.add("boom", {}, [](const json::object&) -> CommandResult { throw std::runtime_error("bad"); });
    // The failure carries a catalogue id and its arguments rather than a plain text, and call
    // later renders both into the reply.
    table.add("refuse", {}, [](const json::object&) {
        return CommandResult::failure(
            sw::messages::Message("host.relayHostRefused", {{"url", "https://x.test/"}}));
    });
    return table;
}

}  // namespace

TEST(CommandTable, DispatchesToTheNamedCommand) {
    const auto table = tableWithWriteFile();
    const auto result = table.dispatch("write_file", json::parse(R"({"path":"/tmp/a","contents":[0,255]})"));
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(result.value(), json::value("/tmp/a"));
}

// An error only has to contain errorPart; the cases show that null counts as missing for a
// required key, that numbers outside 0..255 or a non-array fail on `contents`, and that an
// argument value that is not an object is refused whole.
TEST(CommandTable, RejectsBadCallsBeforeTheHandlerRuns) {
    const auto table = tableWithWriteFile();
    struct Case {
        const char* command;
        const char* args;
        const char* errorPart;
    } cases[] = {
        {"no_such", "{}", "command no_such not found"},
        {"write_file", R"({"contents":[]})", "missing required key path"},
        {"write_file", R"({"path":null,"contents":[]})", "missing required key path"},
        {"write_file", R"({"path":"/a","contents":[256]})", "`contents`"},
        {"write_file", R"({"path":"/a","contents":[-1]})", "`contents`"},
        {"write_file", R"({"path":"/a","contents":"abc"})", "`contents`"},
        {"write_file", R"({"path":7,"contents":[]})", "`path`"},
        {"write_file", "[1,2]", "must be an object"},
    };
    for (const auto& c : cases) {
        const auto result = table.dispatch(c.command, json::parse(c.args));
        EXPECT_FALSE(result.ok()) << c.command << " " << c.args;
        EXPECT_NE(result.error().find(c.errorPart), std::string::npos) << result.error();
    }
}

// Null is read like an absent optional key, but a present value of the wrong type is still
// refused.
TEST(CommandTable, OptionalArgumentsMayBeAbsentOrNull) {
    const auto table = tableWithWriteFile();
    EXPECT_TRUE(table.dispatch("pick_output_path", json::parse("{}")).ok());
    EXPECT_TRUE(table.dispatch("pick_output_path", json::parse(R"({"title":null})")).ok());
    EXPECT_FALSE(table.dispatch("pick_output_path", json::parse(R"({"title":3})")).ok());
}

// The exception's message is prefixed with the command name and "failed: ".
TEST(CommandTable, AHandlerExceptionBecomesAnErrorText) {
    const auto table = tableWithWriteFile();
    const auto result = table.dispatch("boom", json::object{});
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "boom failed: bad");
}

TEST(CommandTable, CallTakesTheArgumentTextAndAnswersWithTheReplyRecord) {
    const auto table = tableWithWriteFile();
    EXPECT_EQ(table.call("write_file", R"({"path":"/tmp/a","contents":[]})"),
              R"({"ok":true,"value":"/tmp/a"})");
    // No argument text at all is a call without arguments, from either bridge.
    EXPECT_EQ(table.call("pick_output_path", ""), R"({"ok":true,"value":null})");
    EXPECT_EQ(table.call("no_such", ""), R"({"ok":false,"error":"command no_such not found"})");
    // The text "{" does not parse, so only the reply's fixed prefix is compared; the parser's own
    // message follows it.
    EXPECT_EQ(table.call("write_file", "{")
                  .rfind(R"({"ok":false,"error":"invalid args for command write_file: )", 0),
              0u);
    // A fixed text travels in its first words and as its catalogue entry, for the page to word.
    EXPECT_EQ(table.call("refuse", ""),
              R"({"ok":false,"error":"拒绝请求非白名单域名: https://x.test/",)"
              R"("errorEntry":{"id":"host.relayHostRefused","args":{"url":"https://x.test/"}}})");
}
