/*
 * Checks getMessageForwardedHeader, which turns the first snapshot of a forwarded message into a
 * plain text block with braced section headings. shownAs is the timestamp formatter passed in; it
 * wraps its value in angle brackets, so the expected text shows exactly where and what it was
 * given. messageOf parses a JSON message with the model parser and dereferences the result.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "engine/model/Parse.h"
#include "engine/render/message/ForwardedHeader.h"

using namespace sw::render;

namespace {

sw::model::Message messageOf(const char* json) {
    return *sw::model::parseMessage(boost::json::parse(json));
}

std::string shownAs(std::string_view value) {
    return "<" + std::string(value) + ">";
}

}  // namespace

// Only the first snapshot is rendered, and "ignored" never shows. The javascript: attachment URL
// comes out as "#". The field with an empty name prints only its value. The second embed on the
// same post adds its image after img/1. The sticker becomes a CDN address built from its id, and
// each section ends with a blank line.
TEST(ForwardedHeader, ListsTheForwardedMessage) {
    auto msg = messageOf(R"({"id": "1", "type": 0, "timestamp": "2024-01-03T00:00:00Z",
        "message_reference": {"type": 1},
        "message_snapshots": [{"message": {"content": "look", "timestamp": "2024-01-02T03:04:05Z",
            "attachments": [{"id": "a", "url": "https://cdn.test/a.png"}, {"id": "b", "url": "javascript:x"}],
            "embeds": [
                {"url": "https://twitter.com/u/status/1", "title": "T", "author": {"name": "Ann"},
                 "fields": [{"name": "F", "value": "V"}, {"name": "", "value": "only value"}],
                 "thumbnail": {"url": "https://img/t"}, "image": {"url": "https://img/1"},
                 "footer": {"text": "foot"}},
                {"url": "https://twitter.com/u/status/1", "image": {"url": "https://img/2"}}],
            "sticker_items": [{"id": "9", "name": "wave", "format_type": 3}]}},
          {"message": {"content": "ignored"}}]})");
    // The raw snapshot timestamp string is what reaches shownAs, as the angle brackets reveal.
    EXPECT_EQ(getMessageForwardedHeader(msg, shownAs, sw::discord::Endpoints()),
              "{Forwarded Message}\n"
              "look\n"
              "Originally sent: <2024-01-02T03:04:05Z>\n"
              "{Attachments}\n"
              "https://cdn.test/a.png\n"
              "#\n"
              "\n"
              "{Embed}\n"
              "Ann\n"
              "https://twitter.com/u/status/1\n"
              "T\n"
              "F\n"
              "V\n"
              "only value\n"
              "https://img/t\n"
              "https://img/1\n"
              "https://img/2\n"
              "foot\n"
              "\n"
              "{Stickers}\n"
              "https://cdn.discordapp.com/stickers/9.json\n"
              "\n"
              "\n");
}

// An empty content adds no line, leaving the heading, the sent time and the closing blank line.
// This message has no message_reference, yet the header still appears. A message with no snapshots
// gives an empty string, even when it has content of its own.
TEST(ForwardedHeader, BareSnapshotAndNoSnapshot) {
    auto bare = messageOf(R"({"id": "1", "type": 0, "timestamp": "2024-01-03T00:00:00Z",
        "message_snapshots": [{"message": {"content": "", "timestamp": "2024-01-02T03:04:05Z"}}]})");
    EXPECT_EQ(getMessageForwardedHeader(bare, shownAs, sw::discord::Endpoints()),
              "{Forwarded Message}\nOriginally sent: <2024-01-02T03:04:05Z>\n\n");
    auto plain = messageOf(R"({"id": "1", "type": 0, "timestamp": "2024-01-03T00:00:00Z", "content": "hi"})");
    EXPECT_EQ(getMessageForwardedHeader(plain, shownAs, sw::discord::Endpoints()), "");
}
