/*
 * Tests the JSON readers of the message model. The cases cover a realistic message with nearly
 * every field, fields of the wrong type, the whole-number rule, a deleted reply set apart from no
 * reply, deep copies, a cut-off for deep nesting, and the readers for other records. The message
 * helper records a failure when the reader refuses its input but still returns a default Message,
 * so the checks that follow can run.
 */
#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "engine/model/Parse.h"

namespace sw::model {
namespace {

// Malformed text throws here, so tests only pass JSON that parses.
boost::json::value json(std::string_view text) {
    return boost::json::parse(text);
}

// EXPECT instead of ASSERT, because a helper that returns a value cannot use ASSERT.
Message message(std::string_view text) {
    std::optional<Message> m = parseMessage(json(text));
    EXPECT_TRUE(m.has_value());
    return m.value_or(Message{});
}

// A reply with most of what a busy channel carries, in the shape the listing answers.
constexpr std::string_view RICH_MESSAGE = R"({
  "id": "1200000000000000001", "type": 19, "channel_id": "42",
  "timestamp": "2024-01-02T03:04:05.123000+00:00", "edited_timestamp": null,
  "pinned": true, "tts": false, "flags": 0, "nonce": "x",
  "content": "hi <@77> look https://example.com",
  "author": {"id": "11", "username": "alice", "global_name": "Alice", "discriminator": "0",
             "avatar": "a_abc", "public_flags": 64},
  "member": {"nick": "Ali", "roles": ["5", "6"], "avatar": "guildhash", "joined_at": "2020-01-01"},
  "mentions": [{"id": "77", "username": "bob", "global_name": null, "discriminator": "1234",
                "member": {"nick": "Bobby", "roles": []}}],
  "attachments": [{"id": "901", "filename": "SPOILER_cat.png", "size": 12345,
                   "url": "https://cdn.example/a.png", "proxy_url": "https://media.example/a.png",
                   "content_type": "image/png", "description": "a cat", "width": 10, "height": 10}],
  "embeds": [{"type": "rich", "title": "T", "url": "https://example.com", "color": 16711680,
              "timestamp": "2024-01-01T00:00:00Z", "description": "D",
              "author": {"name": "Auth", "icon_url": "https://i/1", "proxy_icon_url": "https://p/1"},
              "thumbnail": {"url": "https://t", "width": 80, "height": 60},
              "image": {"url": "https://img", "proxy_url": "https://pimg"},
              "video": {"url": "https://vid"},
              "footer": {"text": "F", "icon_url": "https://f"},
              "fields": [{"name": "n1", "value": "v1", "inline": true}, {"name": "n2", "value": "v2"}],
              "provider": {"name": "ignored"}}],
  "sticker_items": [{"id": "300", "name": "wave", "format_type": 3}],
  "reactions": [{"emoji": {"id": null, "name": "👍"}, "count": 3, "me": false},
                {"emoji": {"id": "55", "name": "party", "animated": true}, "count": 1}],
  "message_reference": {"message_id": "1100000000000000000", "channel_id": "42", "guild_id": "1"},
  "referenced_message": {"id": "1100000000000000000", "type": 0, "timestamp": "2023-12-31T00:00:00Z",
                         "content": "original", "author": {"id": "77", "username": "bob"}},
  "message_snapshots": [{"message": {"content": "forwarded", "timestamp": "2023-01-01T00:00:00Z",
                                     "attachments": [{"id": "1", "url": "https://x"}]}}],
  "interaction": {"id": "999", "type": 2, "name": "roll", "user": {"id": "11", "username": "alice"}},
  "call": {"ended_timestamp": "2024-01-02T03:34:05Z", "participants": ["11"]},
  "poll": {"question": {"text": "Lunch?"},
           "answers": [{"answer_id": 1, "poll_media": {"text": "Pizza", "emoji": {"name": "🍕"}}},
                       {"answer_id": 2, "poll_media": {"text": "Soup"}}],
           "results": {"is_finalized": false,
                       "answer_counts": [{"id": 1, "count": 4, "me_voted": true}]},
           "allow_multiselect": false, "expiry": "2024-01-03T00:00:00Z", "layout_type": 1},
  "components": [{"type": 1, "components": [
      {"type": 2, "style": 5, "label": "Open", "url": "https://example.com",
       "emoji": {"id": "8", "name": "e", "animated": false}}]}]
})";

TEST(MessageParse, ReadsEveryFieldOfARealisticMessage) {
    Message m = message(RICH_MESSAGE);

    EXPECT_EQ(m.id, "1200000000000000001");
    EXPECT_EQ(m.type, 19);
    EXPECT_EQ(m.timestamp, "2024-01-02T03:04:05.123000+00:00");
    // A null edited_timestamp reads as absent.
    EXPECT_FALSE(m.edited_timestamp);
    EXPECT_EQ(m.pinned, true);
    EXPECT_EQ(m.content, "hi <@77> look https://example.com");

    ASSERT_TRUE(m.author);
    EXPECT_EQ(m.author->id, "11");
    EXPECT_EQ(m.author->global_name, "Alice");
    // The discriminator is kept as text, so "0" stays "0".
    EXPECT_EQ(m.author->discriminator, "0");
    EXPECT_EQ(m.author->avatar, "a_abc");
    ASSERT_TRUE(m.member);
    EXPECT_EQ(m.member->nick, "Ali");
    EXPECT_EQ(m.member->roles, (std::vector<std::string>{"5", "6"}));
    EXPECT_EQ(m.member->avatar, "guildhash");

    ASSERT_EQ(m.mentions.size(), 1u);
    EXPECT_EQ(m.mentions[0].username, "bob");
    EXPECT_FALSE(m.mentions[0].global_name);  // null reads as absent
    ASSERT_TRUE(m.mentions[0].member);
    EXPECT_EQ(m.mentions[0].member->nick, "Bobby");

    ASSERT_EQ(m.attachments.size(), 1u);
    EXPECT_EQ(m.attachments[0].filename, "SPOILER_cat.png");
    EXPECT_EQ(m.attachments[0].size, 12345);
    EXPECT_EQ(m.attachments[0].content_type, "image/png");
    EXPECT_EQ(m.attachments[0].description, "a cat");

    ASSERT_EQ(m.embeds.size(), 1u);
    const Embed& e = m.embeds[0];
    EXPECT_EQ(e.color, 16711680);
    EXPECT_EQ(e.author->proxy_icon_url, "https://p/1");
    EXPECT_EQ(e.thumbnail->width, 80);
    EXPECT_EQ(e.image->proxy_url, "https://pimg");
    EXPECT_EQ(e.video->url, "https://vid");
    EXPECT_EQ(e.footer->text, "F");
    ASSERT_EQ(e.fields.size(), 2u);
    // The first field sets inline to true. The second omits it, so it reads as absent instead of
    // false.
    EXPECT_EQ(e.fields[0].inline_, true);
    EXPECT_FALSE(e.fields[1].inline_);
    // The reply has one image object and no images array, so only image is filled.
    EXPECT_TRUE(e.images.empty());

    ASSERT_EQ(m.sticker_items.size(), 1u);
    EXPECT_EQ(m.sticker_items[0].format_type, 3);

    ASSERT_EQ(m.reactions.size(), 2u);
    EXPECT_FALSE(m.reactions[0].emoji.id);
    EXPECT_EQ(m.reactions[0].emoji.name, "👍");
    EXPECT_EQ(m.reactions[0].count, 3);
    EXPECT_EQ(m.reactions[1].emoji.animated, true);
    // The reply has no users list, so it reads as absent rather than empty.
    EXPECT_FALSE(m.reactions[1].users);

    EXPECT_EQ(m.message_reference->message_id, "1100000000000000000");
    // message_reference has no type in the reply, so it reads as absent.
    EXPECT_FALSE(m.message_reference->type);
    ASSERT_TRUE(m.referenced_message);
    // The flag is set only for a null original. An object original leaves it false.
    EXPECT_FALSE(m.referencedMessageDeleted);
    EXPECT_EQ((*m.referenced_message)->content, "original");
    EXPECT_EQ((*m.referenced_message)->author->username, "bob");

    ASSERT_EQ(m.message_snapshots.size(), 1u);
    ASSERT_TRUE(m.message_snapshots[0].message);
    // The snapshot is the inner message object, which has no id, so the id is an empty string.
    const Message& snapshot = **m.message_snapshots[0].message;
    EXPECT_EQ(snapshot.content, "forwarded");
    EXPECT_TRUE(snapshot.id.empty());
    ASSERT_EQ(snapshot.attachments.size(), 1u);

    EXPECT_EQ(m.interaction->name, "roll");
    EXPECT_EQ(m.interaction->user->username, "alice");
    EXPECT_EQ(m.call->ended_timestamp, "2024-01-02T03:34:05Z");

    ASSERT_TRUE(m.poll);
    EXPECT_EQ(m.poll->question->text, "Lunch?");
    ASSERT_EQ(m.poll->answers.size(), 2u);
    EXPECT_EQ(m.poll->answers[0].answer_id, 1);
    EXPECT_EQ(m.poll->answers[0].poll_media->emoji->name, "🍕");
    EXPECT_FALSE(m.poll->answers[1].poll_media->emoji);
    EXPECT_EQ(m.poll->results->is_finalized, false);
    EXPECT_EQ(m.poll->results->answer_counts[0].me_voted, true);
    EXPECT_EQ(m.poll->allow_multiselect, false);
    EXPECT_EQ(m.poll->expiry, "2024-01-03T00:00:00Z");

    ASSERT_EQ(m.components.size(), 1u);
    EXPECT_EQ(m.components[0].type, Component::ACTION_ROW);
    ASSERT_EQ(m.components[0].components.size(), 1u);
    const Component& button = m.components[0].components[0];
    EXPECT_EQ(button.type, Component::BUTTON);
    EXPECT_EQ(button.style, 5);
    EXPECT_EQ(button.label, "Open");
    EXPECT_EQ(button.emoji->id, "8");

    // Fields the reply does not carry start out empty.
    EXPECT_FALSE(m.invites);
    EXPECT_TRUE(m.assets.empty());
}

TEST(MessageParse, WrongTypesReadAsAbsentAndNeverFail) {
    Message m = message(R"({
      "id": 5, "type": "0", "timestamp": 1700000000, "content": ["x"], "pinned": "true",
      "edited_timestamp": false, "author": "alice", "member": [], "mentions": {"0": {}},
      "attachments": [1, "x", null, {"id": "9", "size": "12", "filename": 7}],
      "embeds": [{"color": "red", "fields": "x", "author": "y", "image": [], "title": {"a": 1}}],
      "reactions": [{"emoji": null, "count": 1.5}, {"emoji": {"id": 55, "name": true}, "count": -2}],
      "sticker_items": [{"format_type": null}],
      "message_reference": "1", "referenced_message": 3, "message_snapshots": [{"message": "x"}],
      "interaction": {"user": 1}, "call": null, "poll": {"answers": [{"poll_media": 1}], "results": []},
      "components": [{"type": "1", "components": 5}]
    })");

    // A number is not turned into text, so a numeric id reads as empty. The string "0" is not a
    // number, so type keeps its default.
    EXPECT_EQ(m.id, "");
    EXPECT_EQ(m.type, 0);
    EXPECT_EQ(m.timestamp, "");
    // A non-string content and the string "true" for pinned both read as absent.
    EXPECT_FALSE(m.content);
    EXPECT_FALSE(m.pinned);
    EXPECT_FALSE(m.edited_timestamp);
    EXPECT_FALSE(m.author);
    EXPECT_FALSE(m.member);
    EXPECT_TRUE(m.mentions.empty());
    ASSERT_EQ(m.attachments.size(), 1u);  // only the object survives
    EXPECT_EQ(m.attachments[0].id, "9");
    // A size given as text is not a number, so it reads as absent. A numeric filename reads as
    // absent too.
    EXPECT_FALSE(m.attachments[0].size);
    EXPECT_FALSE(m.attachments[0].filename);
    ASSERT_EQ(m.embeds.size(), 1u);
    EXPECT_FALSE(m.embeds[0].color);
    EXPECT_TRUE(m.embeds[0].fields.empty());
    EXPECT_FALSE(m.embeds[0].author);
    EXPECT_FALSE(m.embeds[0].image);
    EXPECT_FALSE(m.embeds[0].title);
    ASSERT_EQ(m.reactions.size(), 2u);
    EXPECT_FALSE(m.reactions[0].emoji.name);
    EXPECT_FALSE(m.reactions[0].count);  // not a whole number
    EXPECT_FALSE(m.reactions[1].emoji.id);
    EXPECT_FALSE(m.reactions[1].emoji.name);
    // A negative whole number is kept.
    EXPECT_EQ(m.reactions[1].count, -2);
    EXPECT_FALSE(m.sticker_items[0].format_type);
    EXPECT_FALSE(m.message_reference);
    EXPECT_FALSE(m.referenced_message);
    EXPECT_FALSE(m.referencedMessageDeleted);  // 3 is not null: the field is simply unreadable
    ASSERT_EQ(m.message_snapshots.size(), 1u);
    EXPECT_FALSE(m.message_snapshots[0].message);
    // The interaction object is still read, even though its user is not an object.
    EXPECT_FALSE(m.interaction->user);
    EXPECT_FALSE(m.call);
    EXPECT_FALSE(m.poll->answers[0].poll_media);
    EXPECT_FALSE(m.poll->results);
    // The string "1" is not a component type, and a components value of 5 is not an array, so it
    // reads as empty.
    EXPECT_FALSE(m.components[0].type);
    EXPECT_TRUE(m.components[0].components.empty());
}

TEST(MessageParse, NumbersAreReadOnlyWhenWhole) {
    struct Case {
        const char* size;
        std::optional<std::int64_t> expected;
    };
    // "12.0" is whole and reads as 12, while "0.5" does not. 2^64-1 and 1e300 are whole but do not
    // fit a signed 64-bit value, so both read as absent. INT64_MAX fits exactly.
    for (const Case& c : {Case{"12", 12}, Case{"12.0", 12}, Case{"-3", -3}, Case{"0.5", std::nullopt},
                          Case{"18446744073709551615", std::nullopt}, Case{"1e300", std::nullopt},
                          Case{"9223372036854775807", INT64_MAX}}) {
        // Builds, for example, {"attachments":[{"size":12.0}]}.
        Message m = message(std::string(R"({"attachments":[{"size":)") + c.size + "}]}");
        EXPECT_EQ(m.attachments.at(0).size, c.expected) << c.size;
    }
}

TEST(MessageParse, DeletedOriginalIsToldApartFromNoReply) {
    // A reference with an explicit null original means the original was deleted.
    Message deleted =
        message(R"({"id":"2","message_reference":{"message_id":"1"},"referenced_message":null})");
    EXPECT_TRUE(deleted.referencedMessageDeleted);
    EXPECT_FALSE(deleted.referenced_message);

    // No referenced_message key at all is a plain message, not a deleted reply.
    Message plain = message(R"({"id":"2"})");
    EXPECT_FALSE(plain.referencedMessageDeleted);
    EXPECT_FALSE(plain.referenced_message);
}

TEST(MessageParse, CopiesAreDeep) {
    Message original = message(RICH_MESSAGE);
    // Both the reply and the snapshot are held behind pointers, so this checks that copying clones
    // them and does not share them.
    Message copy = original;
    (*copy.referenced_message)->assets["https://x"] = "media/x.png";
    (*copy.message_snapshots[0].message)->content = "changed";

    EXPECT_TRUE((*original.referenced_message)->assets.empty());
    EXPECT_EQ((*original.message_snapshots[0].message)->content, "forwarded");
}

TEST(MessageParse, HostileNestingIsCutOffInsteadOfExhaustingTheStack) {
    // Twenty thousand levels of replies and of component rows.
    std::string replies;
    std::string rows;
    for (int i = 0; i < 20000; ++i) {
        replies += R"({"id":"1","referenced_message":)";
        rows += R"({"type":1,"components":[)";
    }
    // The innermost reply is null, so the deepest level also takes the deleted path.
    replies += "null";
    rows += "{}";
    for (int i = 0; i < 20000; ++i) {
        replies += "}";
        rows += "]}";
    }
    boost::json::parse_options deep;
    // Boost's default depth limit would refuse this text. It is raised so the JSON parser accepts
    // it and the model reader must do the cutting off.
    deep.max_depth = 100000;
    Message m = *parseMessage(boost::json::parse(replies, {}, deep));
    int replyDepth = 0;
    for (const Message* at = &m; at->referenced_message; at = &**at->referenced_message) {
        ++replyDepth;
    }
    // Fewer than 10 levels are kept. The exact limit is left open.
    EXPECT_LT(replyDepth, 10);

    Message withRows = *parseMessage(boost::json::parse("{\"components\":[" + rows + "]}", {}, deep));
    int rowDepth = 0;
    // Follows the first child component down each level until a row has no children.
    for (const std::vector<Component>* at = &withRows.components; !at->empty(); at = &(*at)[0].components) {
        ++rowDepth;
    }
    EXPECT_LT(rowDepth, 10);
}

TEST(MessageParse, ReadersRefuseValuesThatAreNotObjects) {
    // Each reader gives no value for a root that is not an object.
    EXPECT_FALSE(parseMessage(json("[]")));
    EXPECT_FALSE(parseUser(json("\"alice\"")));
    EXPECT_FALSE(parseChannel(json("null")));
    EXPECT_FALSE(parseInvite(json("7")));

    // Elements of a listing that are not objects are skipped, and the rest keep their order.
    std::vector<Message> page = parseMessages(json(R"([{"id":"3"}, 4, null, {"id":"2"}])"));
    ASSERT_EQ(page.size(), 2u);
    EXPECT_EQ(page[0].id, "3");
    EXPECT_EQ(page[1].id, "2");
    // An error object in place of an array gives an empty listing.
    EXPECT_TRUE(parseMessages(json(R"({"message":"401: Unauthorized"})")).empty());
}

TEST(OtherRecords, ReadTheFieldsTheEngineUses) {
    Channel thread = *parseChannel(json(R"({"id":"7","name":"t","type":11,"guild_id":"1","parent_id":"2",
        "position":3,"topic":null,"nsfw":true,"icon":"i","recipients":[{"id":"9","username":"u"}],
        "thread_metadata":{"archive_timestamp":"2024-01-01T00:00:00Z","last_message_id":"99"}})"));
    EXPECT_EQ(thread.type, 11);
    EXPECT_EQ(thread.parent_id, "2");
    // A null topic reads as absent.
    EXPECT_FALSE(thread.topic);
    EXPECT_EQ(thread.nsfw, true);
    ASSERT_EQ(thread.recipients.size(), 1u);
    EXPECT_EQ(thread.thread_metadata->archive_timestamp, "2024-01-01T00:00:00Z");

    Member member =
        *parseMember(json(R"({"user":{"id":"5","username":"x","bot":true},"nick":"N","roles":["1",2]})"));
    EXPECT_EQ(member.user->bot, true);
    // A role id given as a number is dropped, not converted.
    EXPECT_EQ(member.roles, std::vector<std::string>{"1"});

    Role role = *parseRole(json(R"({"id":"1","name":"mod","color":3447003,"position":2})"));
    EXPECT_EQ(role.color, 3447003);

    Invite invite = *parseInvite(json(R"({"code":"abc","guild":{"id":"1","name":"G","icon":null},
        "channel":{"id":"2","name":"general","type":0}})"));
    EXPECT_EQ(invite.guild->name, "G");
    // A null icon reads as absent.
    EXPECT_FALSE(invite.guild->icon);
    EXPECT_EQ(invite.channel->type, 0);

    ThreadListing listing =
        *parseThreadListing(json(R"({"threads":[{"id":"1"}],"has_more":true,"members":[]})"));
    EXPECT_EQ(listing.threads.size(), 1u);
    EXPECT_EQ(listing.has_more, true);

    Guild guild = *parseGuild(json(R"({"id":"1","name":"G","icon":"h","features":[]})"));
    EXPECT_EQ(guild.icon, "h");
}

}  // namespace
}  // namespace sw::model
