/*
 * Checks the JSON string escaper and the indenting JSON writer against exact expected text. The
 * first two tests pass inputs through text::appendJsonString and compare the quoted result. Where
 * the input allows, they also parse that result with Boost.JSON to confirm it is accepted. The
 * third test drives a JsonWriter through nested begin and end calls on a string that already holds
 * leading text, then compares the whole layout.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "engine/export/documents/json/JsonWriter.h"
#include "engine/text/JsonString.h"

namespace sw::exporter {
namespace {

TEST(JsonWriter, EscapesExactlyTheDocumentCharacters) {
    struct Case {
        std::string_view input;
        std::string_view expected;
    };
    for (const Case& c : {
             Case{"plain", R"("plain")"},
             Case{"quote \" and \\ backslash", R"("quote \" and \\ backslash")"},
             Case{"\b\t\n\f\r", R"("\b\t\n\f\r")"},
             Case{std::string_view("\x00\x01\x1f\x7f", 4), "\"\\u0000\\u0001\\u001f\x7f\""},
             Case{"é 中 \xF0\x9F\x98\x80 </script>", "\"é 中 \xF0\x9F\x98\x80 </script>\""},
             Case{"lone \xED\xA0\xBD surrogate", R"("lone \ud83d surrogate")"},
             Case{"bad \xFF\xC3 bytes", "\"bad \xEF\xBF\xBD\xEF\xBF\xBD bytes\""},
             Case{"overlong \xC0\xAF", "\"overlong \xEF\xBF\xBD\xEF\xBF\xBD\""},
         }) {
        std::string out;
        text::appendJsonString(out, c.input);
        EXPECT_EQ(out, c.expected);
        if (!c.input.starts_with("lone")) {  // lone surrogates are valid JSON that strict parsers refuse
            boost::json::error_code error;
            boost::json::parse(out, error);
            EXPECT_FALSE(error) << out;
        }
    }
}

TEST(JsonWriter, EscapesAlikeWhereverTheCharacterStandsInALongText) {
    // Long texts are scanned several bytes at a time; every position in such a word must still
    // escape exactly like a character on its own.
    for (std::string_view special :
         {"\"", "\\", "\n", "\x1f", "\x7f", "~", " ", "é", "\xF0\x9F\x98\x80", "\xFF"}) {
        std::string alone;
        text::appendJsonString(alone, special);
        // Drops the surrounding quotes so the escaped form can be placed between the padding in
        // the expected text.
        const std::string escaped = alone.substr(1, alone.size() - 2);
        // Offsets 0 through 16 move the character across each position of the leading run, and the
        // 20 trailing bytes keep it inside a long text.
        for (std::size_t at = 0; at < 17; ++at) {
            const std::string before(at, 'a');
            const std::string after(20, 'z');
            std::string out;
            text::appendJsonString(out, before + std::string(special) + after);
            EXPECT_EQ(out, "\"" + before + escaped + after + "\"") << at;
        }
    }
}

// The writer gets 4 while the string already holds four spaces. The expected text shows that 4 is
// the base column: the opening brace follows the spaces and each level adds two more. Empty
// containers close at once as {} and [], commas end every member but the last, and no newline
// follows the final brace.
TEST(JsonWriter, WritesTheIndentedStyle) {
    std::string out = "    ";
    JsonWriter json(out, 4);
    json.beginObject();
    json.member("id", "1");
    json.key("empty");
    json.beginObject();
    json.endObject();
    json.key("none");
    json.beginArray();
    json.endArray();
    json.key("list");
    json.beginArray();
    json.number(std::int64_t{-5});
    json.boolean(true);
    json.null();
    json.endArray();
    json.endObject();
    EXPECT_EQ(out,
              "    {\n"
              "      \"id\": \"1\",\n"
              "      \"empty\": {},\n"
              "      \"none\": [],\n"
              "      \"list\": [\n"
              "        -5,\n"
              "        true,\n"
              "        null\n"
              "      ]\n"
              "    }");
}

}  // namespace
}  // namespace sw::exporter
