/*
 * Generates a channel's messages on demand. Everything about message `index` derives from the
 * seed, the channel number and the index, so the same index always yields the same JSON and
 * nothing is stored. `make` seeds one Dice per message and rolls a kind out of 100 that fixes the
 * shape. It then rolls editing, pinning, reactions and a rare thread or webhook author. Replies
 * call `make` again for the earlier message without its reply part and reactions, so a quoted
 * message matches the listed one apart from those. Users, roles, channels, threads, the guild id
 * and the invite code come from the shared cast.
 */
#include "tools/fake-discord/SyntheticMessages.h"

#include <array>
#include <string_view>

#include "tools/fake-discord/Snowflake.h"

namespace sw::fake {

namespace json = boost::json;

namespace {

// 2023-01-01T00:00:00Z: synthetic history starts here, one message about every minute.
constexpr std::int64_t HISTORY_START_MS = 1672531200000;
// The spacing exceeds the largest jitter in messageTime, which keeps times, and so ids, strictly
// increasing.
constexpr std::int64_t MESSAGE_SPACING_MS = 60'000;

// Scrambles all 64 bits so neighbouring inputs give unrelated outputs; equal inputs always give
// equal outputs, which makes every draw repeatable.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A small deterministic stream of choices for one message.
class Dice {
  public:
    explicit Dice(std::uint64_t state) : state_(state) {}
    // Each draw replaces the state with its mix. The sequence is fixed by the start state and the
    // order of draws, so one extra draw shifts every later choice of the message.
    std::uint64_t next() { return state_ = mix(state_); }
    std::size_t below(std::size_t n) { return static_cast<std::size_t>(next() % n); }
    // A percent of 0 never succeeds and 100 always does.
    bool chance(int percent) { return below(100) < static_cast<std::size_t>(percent); }
    template <typename T, std::size_t N>
    const T& pick(const std::array<T, N>& items) {
        return items[below(N)];
    }
    template <typename T>
    const T& pick(const std::vector<T>& items) {
        return items[below(items.size())];
    }

  private:
    std::uint64_t state_;
};

constexpr std::array<std::string_view, 40> WORDS = {
    "the",    "release", "build",   "looks",  "good",    "tomorrow", "meeting", "coffee",
    "server", "channel", "export",  "thanks", "really",  "nice",     "idea",    "maybe",
    "later",  "fixed",   "bug",     "again",  "weekend", "plans",    "photo",   "music",
    "game",   "tonight", "anyone",  "seen",   "new",     "update",   "works",   "for",
    "me",     "strange", "problem", "with",   "the",     "cache",    "restart", "please"};

constexpr std::array<std::string_view, 12> MARKDOWN = {
    "**{w}** and *{w}*, __{w}__ and ~~{w}~~",
    "||{w} {w} is a spoiler|| but {w} is not",
    "use `{w}()` instead of `{w}`",
    "```cpp\n#include <vector>\nint main() {\n    std::vector<int> v{1, 2, 3};\n    return v.size();\n}\n```",
    "```py\ndef hello(name):\n    print(f\"hi {name}\")\n```",
    "> {w} {w} {w}\n{w} {w}",
    ">>> a longer quote\nthat spans {w}\nthree lines",
    "- {w}\n- {w}\n  - nested {w}\n- {w}",
    "# {w} {w}\n## smaller {w}\n### smallest {w}\n-# subtext {w}",
    "see [the docs](https://example.org/docs/{w}) or <https://example.net/{w}>",
    "***bold italic*** and __*underlined italic*__ and \\*not italic\\*",
    "1. {w}\n2. {w}\n3. {w} https://example.com/page?q={w}&x=1"};

constexpr std::array<std::string_view, 8> UNICODE_EMOJI = {
    "😀", "🎉", "👍🏽", "🇫🇷", "👨‍👩‍👧", "❤️", "🔥", "😂"};
constexpr std::array<std::string_view, 4> TIMESTAMP_STYLES = {"", ":R", ":f", ":D"};

struct CustomEmoji {
    std::string_view name;
    std::uint64_t id;
    bool animated;
};
constexpr std::array<CustomEmoji, 3> CUSTOM_EMOJI = {{{"blobwave", 1100000000000000001ull, false},
                                                      {"partyblob", 1100000000000000002ull, true},
                                                      {"kekw", 1100000000000000003ull, false}}};

// Zero words give an empty string; words are joined by single spaces.
std::string sentence(Dice& dice, std::size_t words) {
    std::string text;
    for (std::size_t i = 0; i < words; ++i) {
        if (i > 0) {
            text += ' ';
        }
        text += dice.pick(WORDS);
    }
    return text;
}

// Only the exact three characters "{w}" are replaced, each by a fresh word. Other braces, such as
// "{1, 2, 3}" or "{name}" in the code templates, are copied unchanged.
std::string fillTemplate(std::string_view pattern, Dice& dice) {
    std::string text;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern.substr(i, 3) == "{w}") {
            text += dice.pick(WORDS);
            i += 2;
        } else {
            text += pattern[i];
        }
    }
    return text;
}

// partyblob gives "<a:partyblob:1100000000000000002>" and kekw gives
// "<:kekw:1100000000000000003>".
std::string emojiMarkup(const CustomEmoji& emoji) {
    return std::string(emoji.animated ? "<a:" : "<:") + std::string(emoji.name) + ":" +
           std::to_string(emoji.id) + ">";
}

// Half the time a Unicode emoji with a null id, otherwise a custom emoji with its id as a string.
json::object emojiObject(Dice& dice) {
    if (dice.chance(50)) {
        return {{"id", nullptr}, {"name", dice.pick(UNICODE_EMOJI)}};
    }
    const auto& emoji = dice.pick(CUSTOM_EMOJI);
    return {{"id", std::to_string(emoji.id)}, {"name", emoji.name}, {"animated", emoji.animated}};
}

// Messages are about a minute apart, each at a fixed jitter, so ids never collide within a channel.
std::int64_t messageTime(unsigned seed, unsigned channelNumber, std::size_t index) {
    // Jitter stays below 50,000 ms while messages are 60,000 ms apart, so index i always precedes
    // index i+1. Index 0 lies in [start, start+50 s) and index 1 in [start+60 s, start+110 s).
    const auto jitter =
        static_cast<std::int64_t>(mix(seed * 7919ull + channelNumber * 104729ull + index) % 50'000);
    return HISTORY_START_MS + static_cast<std::int64_t>(index) * MESSAGE_SPACING_MS + jitter;
}

// One URL serves as both the direct and the proxy address.
json::object image(const std::string& url, int width, int height) {
    return {{"url", url}, {"proxy_url", url}, {"width", width}, {"height", height}};
}

}  // namespace

SyntheticMessages::SyntheticMessages(std::shared_ptr<const SyntheticCast> cast, std::string channelId,
                                     unsigned channelNumber, std::size_t count, unsigned seed)
    : cast_(std::move(cast)),
      channelId_(std::move(channelId)),
      channelNumber_(channelNumber),
      count_(count),
      seed_(seed) {
    // Remembers the first unarchived thread whose parent is this channel; the pointer stays valid
    // because cast_ keeps the cast alive. `at` throws when a thread lacks these fields.
    for (const auto& thread : cast_->threads) {
        if (thread.at("parent_id").as_string() == channelId_ &&
            !thread.at("thread_metadata").at("archived").as_bool()) {
            startedThread_ = &thread;
            break;
        }
    }
}

// The low 22 bits hold the low 10 bits of the channel number and the low 12 bits of the index; the
// time part alone already orders ids within a channel.
std::uint64_t syntheticMessageId(unsigned seed, unsigned channelNumber, std::size_t index) {
    return snowflakeAt(messageTime(seed, channelNumber, index),
                       ((channelNumber & 0x3FFu) << 12) | (index & 0xFFFu));
}

std::uint64_t SyntheticMessages::idAt(std::size_t index) const {
    return syntheticMessageId(seed_, channelNumber_, index);
}

// Listed messages are the full form, with their reply part and reactions.
json::object SyntheticMessages::messageAt(std::size_t index) const {
    return make(index, true);
}

json::object SyntheticMessages::make(std::size_t index, bool withReply) const {
    // Seed, channel number and index are mixed into the Dice start, so each message has its own
    // draw sequence, repeatable on every call.
    Dice dice(mix((std::uint64_t{seed_} << 40) ^ (std::uint64_t{channelNumber_} << 32) ^ index));
    const auto id = std::to_string(idAt(index));
    const auto time = messageTime(seed_, channelNumber_, index);
    const auto& users = cast_->users;
    // The last cast user acts as the bot. Plain authors come from all the others, while mentions
    // and reactions draw from every user, the bot included.
    const auto& bot = users.back();
    // An empty guild id means a direct-message world: no role or channel mentions, no started
    // thread and no webhook author.
    const bool inGuild = !cast_->guildId.empty();

    // A copy of the cast user, drawn from all users but the last.
    json::object author = users[dice.below(users.size() - 1)];
    json::object message{{"id", id},
                         {"type", 0},
                         {"content", ""},
                         {"channel_id", channelId_},
                         {"author", author},
                         {"attachments", json::array{}},
                         {"embeds", json::array{}},
                         {"mentions", json::array{}},
                         {"mention_roles", json::array{}},
                         {"pinned", false},
                         {"mention_everyone", false},
                         {"tts", false},
                         {"timestamp", discordTimestamp(time)},
                         {"edited_timestamp", nullptr},
                         {"flags", 0},
                         {"components", json::array{}}};
    // A reference into the message, so each assignment to `content` below writes the message's
    // field.
    auto& content = message["content"];
    // One roll of 0–99 picks the shape: 28 plain text, 14 markdown, 8 mentions, 6 emoji, 3
    // timestamp, 7 reply, 6 attachments, 6 embeds, 2 sticker, 2 poll, 7 system, 3 command reply, 2
    // forward and 6 invite. Reply and forward need an earlier message, so at index 0 rolls 59–65
    // become attachments and 92–93 invites.
    const auto kind = dice.below(100);

    if (kind < 28) {
        // 3 to 16 words.
        content = sentence(dice, 3 + dice.below(14));
    } else if (kind < 42) {
        content = fillTemplate(dice.pick(MARKDOWN), dice);
    } else if (kind < 50) {
        // Any user may be mentioned, the bot included, and is added to `mentions` as the full user
        // object.
        const auto& mentioned = users[dice.below(users.size())];
        std::string text = "<@" + std::string(mentioned.at("id").as_string()) + "> " + sentence(dice, 4);
        message["mentions"].as_array().push_back(mentioned);
        if (inGuild && dice.chance(50)) {
            const auto& role = dice.pick(cast_->roleIds);
            text += " <@&" + role + ">";
            message["mention_roles"].as_array().push_back(json::value(role));
        }
        if (inGuild && dice.chance(50)) {
            text += " see <#" + dice.pick(cast_->channelIds) + ">";
        }
        if (dice.chance(10)) {
            text += " @everyone";
            message["mention_everyone"] = true;
        }
        content = text;
    } else if (kind < 56) {
        // One text mixes a custom emoji tag, a Unicode emoji and a :smile: shortcode.
        content = sentence(dice, 3) + " " + emojiMarkup(dice.pick(CUSTOM_EMOJI)) + " " +
                  std::string(dice.pick(UNICODE_EMOJI)) + " :smile:";
    } else if (kind < 59) {
        // A Unix time in seconds, up to 30 days after the message; the empty style gives the plain
        // "<t:N>" form.
        const auto unix = time / 1000 + static_cast<std::int64_t>(dice.below(86400 * 30));
        content = "meet at <t:" + std::to_string(unix) + std::string(dice.pick(TIMESTAMP_STYLES)) + ">";
    } else if (kind < 66 && index > 0) {
        // Points 1 to 20 messages back and never before index 0: at index 3, back is 1 to 3.
        const auto back = 1 + dice.below(std::min<std::size_t>(index, 20));
        message["type"] = 19;
        content = sentence(dice, 2 + dice.below(8));
        // Some originals were deleted: the reference stays, the referenced message is null. The id
        // one above an existing one is no message's, since messages are seconds apart.
        const bool deleted = dice.chance(10);
        message["message_reference"] = {
            {"type", 0},
            {"channel_id", channelId_},
            {"message_id", std::to_string(idAt(index - back) + (deleted ? 1 : 0))}};
        if (inGuild) {
            message["message_reference"].as_object()["guild_id"] = cast_->guildId;
        }
        // A replied-to message comes without its own referenced message and without reactions.
        // Drawn whether or not it is used, so a nested copy matches its original.
        const bool mentionsAuthor = dice.chance(70);
        // The original is built when it is embedded or when its author is mentioned. The nested
        // call has withReply false, yet may recurse again if it is a reply itself; each step goes
        // to a smaller index, so the chain ends.
        if (!deleted && (withReply || mentionsAuthor)) {
            auto original = make(index - back, false);
            if (mentionsAuthor) {
                message["mentions"].as_array().push_back(original["author"]);
            }
            if (withReply) {
                message["referenced_message"] = std::move(original);
            }
        } else if (withReply) {
            message["referenced_message"] = nullptr;
        }
    } else if (kind < 72) {
        auto& attachments = message["attachments"].as_array();
        // One to three files.
        const auto files = 1 + dice.below(3);
        for (std::size_t i = 0; i < files; ++i) {
            // These ids sit 1 to 3 above the message's own id. The next message is at least 10
            // seconds later in the time bits, so they never equal another message's id.
            const auto attachmentId = std::to_string(idAt(index) + i + 1);
            struct File {
                std::string_view name, type;
                int width;
            };
            static constexpr std::array<File, 7> FILES = {{{"photo.png", "image/png", 640},
                                                           {"IMG_2041.jpg", "image/jpeg", 1024},
                                                           {"SPOILER_surprise.png", "image/png", 320},
                                                           {"notes.txt", "text/plain; charset=utf-8", 0},
                                                           {"report.pdf", "application/pdf", 0},
                                                           {"clip.mp4", "video/mp4", 1280},
                                                           {"voice.mp3", "audio/mpeg", 0}}};
            const auto& file = dice.pick(FILES);
            // "{origin}" stays in the URL as literal text.
            const auto url =
                "{origin}/attachments/" + channelId_ + "/" + attachmentId + "/" + std::string(file.name);
            json::object attachment{{"id", attachmentId},
                                    {"filename", file.name},
                                    {"size", static_cast<std::int64_t>(1000 + dice.below(5'000'000))},
                                    {"url", url},
                                    {"proxy_url", url},
                                    {"content_type", file.type}};
            // Files with width 0 (text, PDF, audio) get no dimensions; the others get a 4:3
            // height, so 640 gives 480.
            if (file.width > 0) {
                attachment["width"] = file.width;
                attachment["height"] = file.width * 3 / 4;
            }
            // A description is drawn per file, after its size.
            if (dice.chance(20)) {
                attachment["description"] = "a picture of " + sentence(dice, 2);
            }
            attachments.push_back(std::move(attachment));
        }
        // Attachments come with text 60% of the time; otherwise content stays empty.
        if (dice.chance(60)) {
            content = sentence(dice, 4);
        }
    } else if (kind < 78) {
        auto& embeds = message["embeds"].as_array();
        // Five shapes: a bot's rich report, a link preview, a bare image, a video, and a group of
        // three embeds sharing one URL.
        switch (dice.below(5)) {
            case 0: {
                // Of the embed shapes, only this one makes the bot the author.
                message["author"] = bot;
                embeds.push_back(json::object{
                    {"type", "rich"},
                    {"title", "Build " + std::to_string(index) + " finished"},
                    {"url", "https://example.com/builds/" + std::to_string(index)},
                    {"description",
                     "All **" + std::to_string(10 + dice.below(90)) + "** checks passed. `main` is green."},
                    {"color", static_cast<std::int64_t>(dice.next() & 0xFFFFFF)},
                    {"timestamp", discordTimestamp(time)},
                    {"author",
                     {{"name", "CI"},
                      {"url", "https://example.com"},
                      {"icon_url", "{origin}/avatars/1/ci.png"}}},
                    {"thumbnail", image("{origin}/attachments/thumbs/ci.png", 80, 80)},
                    {"fields",
                     json::array{{{"name", "Duration"}, {"value", "4m 12s"}, {"inline", true}},
                                 {{"name", "Commit"},
                                  {"value", "[a1b2c3d](https://example.com/c)"},
                                  {"inline", true}},
                                 {{"name", "Notes"}, {"value", sentence(dice, 6)}, {"inline", false}}}},
                    {"footer", {{"text", "ci-bot"}, {"icon_url", "{origin}/avatars/1/ci.png"}}}});
                break;
            }
            case 1:
                content = "https://example.com/articles/" + std::string(dice.pick(WORDS));
                embeds.push_back(
                    json::object{{"type", "link"},
                                 {"url", content},
                                 {"title", sentence(dice, 4)},
                                 {"description", sentence(dice, 12)},
                                 {"provider", {{"name", "Example"}}},
                                 {"thumbnail", image("{origin}/attachments/thumbs/link.png", 400, 210)}});
                break;
            case 2:
                // A fixed image URL; its embed holds only a thumbnail besides the URL.
                content = "https://images.example.com/cat.png";
                embeds.push_back(
                    json::object{{"type", "image"},
                                 {"url", content},
                                 {"thumbnail", image("{origin}/attachments/thumbs/cat.png", 500, 375)}});
                break;
            case 3:
                content = "https://www.youtube.com/watch?v=dQw4w9WgXcQ";
                embeds.push_back(
                    json::object{{"type", "video"},
                                 {"url", content},
                                 {"title", "A video about " + std::string(dice.pick(WORDS))},
                                 {"provider", {{"name", "YouTube"}, {"url", "https://www.youtube.com"}}},
                                 {"thumbnail", image("{origin}/attachments/thumbs/video.jpg", 1280, 720)},
                                 {"video",
                                  {{"url", "https://www.youtube.com/embed/dQw4w9WgXcQ"},
                                   {"width", 1280},
                                   {"height", 720}}}});
                break;
            default: {
                content = "https://twitter.com/someone/status/1700000000000000000";
                // All three embeds carry the same URL and differ by image; only the first gets a
                // description, author and footer.
                for (int i = 0; i < 3; ++i) {
                    json::object embed{
                        {"type", "rich"},
                        {"url", content},
                        {"image",
                         image("{origin}/attachments/tweets/" + std::to_string(i) + ".jpg", 600, 400)}};
                    if (i == 0) {
                        embed["description"] = sentence(dice, 10);
                        embed["author"] = {{"name", "someone (@someone)"},
                                           {"url", "https://twitter.com/someone"}};
                        embed["footer"] = {{"text", "Twitter"}};
                    }
                    embeds.push_back(std::move(embed));
                }
            }
        }
    } else if (kind < 80) {
        // format_type is the sticker's number and the id is built from it, so each sticker always
        // has the same id.
        static constexpr std::array<std::pair<std::string_view, int>, 4> STICKERS = {
            {{"wave", 1}, {"dance", 2}, {"party", 3}, {"hello", 4}}};
        const auto& sticker = dice.pick(STICKERS);
        message["sticker_items"] = json::array{
            {{"id", std::to_string(1200000000000000000ull + static_cast<unsigned>(sticker.second))},
             {"name", sticker.first},
             {"format_type", sticker.second}}};
    } else if (kind < 82) {
        // 0 to 11 votes for answer 1 and half that, rounded down, for answer 2: a total of 7 gives
        // 7 and 3. Answer 3 has no count entry.
        const auto total = dice.below(12);
        message["poll"] = {
            {"question", {{"text", "Where shall we eat " + std::string(dice.pick(WORDS)) + "?"}}},
            {"answers",
             json::array{{{"answer_id", 1},
                          {"poll_media", {{"text", "Pizza"}, {"emoji", {{"id", nullptr}, {"name", "🍕"}}}}}},
                         {{"answer_id", 2}, {"poll_media", {{"text", "Sushi"}}}},
                         {{"answer_id", 3},
                          {"poll_media",
                           {{"text", "Tacos"},
                            {"emoji",
                             {{"id", std::to_string(CUSTOM_EMOJI[0].id)},
                              {"name", CUSTOM_EMOJI[0].name},
                              {"animated", false}}}}}}}},
            {"expiry", discordTimestamp(time + 86'400'000)},
            {"allow_multiselect", dice.chance(30)},
            {"layout_type", 1},
            {"results",
             {{"is_finalized", dice.chance(50)},
              {"answer_counts",
               json::array{
                   {{"id", 1}, {"count", static_cast<std::int64_t>(total)}, {"me_voted", false}},
                   {{"id", 2}, {"count", static_cast<std::int64_t>(total / 2)}, {"me_voted", true}}}}}}};
    } else if (kind < 89) {
        // Each case sets only its type and the fields its shape uses. Case 2 without an earlier
        // message and case 3 without any thread leave a type 0 message with empty content.
        switch (dice.below(5)) {
            case 0:
                message["type"] = 7;
                break;
            case 1:
                message["type"] = 8;
                content = dice.chance(50) ? "" : "2";
                break;
            case 2:
                if (index > 0) {
                    message["type"] = 6;
                    message["message_reference"] = {{"type", 0},
                                                    {"channel_id", channelId_},
                                                    {"message_id", std::to_string(idAt(index - 1))}};
                }
                break;
            case 3:
                if (!cast_->threads.empty()) {
                    message["type"] = 18;
                    content = "Discussion";
                    // References the cast's first thread, which may belong to another channel.
                    message["message_reference"] = {{"type", 0},
                                                    {"channel_id", cast_->threads.front().at("id")}};
                }
                break;
            default: {
                message["type"] = 46;
                message["embeds"] = json::array{
                    {{"type", "poll_result"},
                     {"fields",
                      json::array{
                          {{"name", "poll_question_text"}, {"value", "Lunch?"}, {"inline", false}},
                          {{"name", "victor_answer_votes"}, {"value", "3"}, {"inline", false}},
                          {{"name", "total_votes"}, {"value", "5"}, {"inline", false}},
                          {{"name", "victor_answer_id"}, {"value", "1"}, {"inline", false}},
                          {{"name", "victor_answer_text"}, {"value", "Pizza"}, {"inline", false}},
                          {{"name", "victor_answer_emoji_name"}, {"value", "🍕"}, {"inline", false}}}}}};
            }
        }
    } else if (kind < 92) {
        message["author"] = bot;
        message["type"] = 20;
        content = "You rolled a " + std::to_string(1 + dice.below(20)) + "!";
        // The interaction id is the message id minus one, so it sorts just before the message it
        // produced.
        const auto interactionId = std::to_string(idAt(index) - 1);
        // The bot's id serves as both the application and the webhook id.
        const auto& application = bot.at("id");
        // `author` is still the drawn user, kept as the invoker while the message itself belongs
        // to the bot.
        message["interaction"] = {{"id", interactionId}, {"type", 2}, {"name", "roll"}, {"user", author}};
        // The authorizing owner is keyed "0" with the guild id inside a guild, and "1" with the
        // invoker's id otherwise.
        message["interaction_metadata"] = {
            {"id", interactionId},
            {"type", 2},
            {"name", "roll"},
            {"command_type", 1},
            {"user", author},
            {"authorizing_integration_owners",
             {{inGuild ? "0" : "1", inGuild ? json::value(cast_->guildId) : author.at("id")}}}};
        message["application_id"] = application;
        message["webhook_id"] = application;
        message["components"] = json::array{
            {{"type", 1},
             {"components",
              json::array{
                  {{"type", 2}, {"style", 1}, {"label", "Roll again"}, {"custom_id", "again"}},
                  {{"type", 2}, {"style", 5}, {"label", "Rules"}, {"url", "https://example.com/rules"}},
                  {{"type", 2},
                   {"style", 2},
                   {"emoji", {{"id", nullptr}, {"name", "🎲"}}},
                   {"custom_id", "dice"}}}}}};
    } else if (kind < 94 && index > 0) {
        // A type 1 reference to the previous message. Its snapshot copies that message's timestamp
        // but carries freshly drawn text, not its real content.
        message["message_reference"] = {
            {"type", 1}, {"channel_id", channelId_}, {"message_id", std::to_string(idAt(index - 1))}};
        message["message_snapshots"] =
            json::array{{{"message",
                          {{"type", 0},
                           {"content", sentence(dice, 6)},
                           {"timestamp", discordTimestamp(messageTime(seed_, channelNumber_, index - 1))},
                           {"edited_timestamp", nullptr},
                           {"attachments", json::array{}},
                           {"embeds", json::array{}},
                           {"sticker_items", json::array{}},
                           {"flags", 0}}}}};
        message["flags"] = 16384;
    } else {
        // Every remaining roll, including the forward rolls at index 0, invites with the cast's
        // invite code.
        content = "come join us https://discord.gg/" + cast_->inviteCode + " " + sentence(dice, 3);
    }

    // Edited 1 s to 1 h after posting, 10% of the time.
    if (dice.chance(10)) {
        message["edited_timestamp"] =
            discordTimestamp(time + 1000 * static_cast<std::int64_t>(1 + dice.below(3600)));
    }
    // 2% of messages are pinned.
    if (dice.chance(2)) {
        message["pinned"] = true;
    }
    if (dice.chance(15)) {
        json::array reactions;
        // Up to three emoji. A draw whose name repeats an earlier one is skipped, not redrawn, so
        // fewer kinds may result.
        const auto kinds = 1 + dice.below(3);
        for (std::size_t r = 0; r < kinds; ++r) {
            auto emoji = emojiObject(dice);
            bool repeated = false;
            for (const auto& earlier : reactions) {
                repeated = repeated || earlier.at("emoji").at("name") == emoji.at("name");
            }
            if (repeated) {
                continue;
            }
            json::array reacting;
            // A run of 1 to all users, starting at a random one and wrapping around, so nobody
            // reacts twice. With 5 users, first 3 and count 4 picks users 3, 4, 0 and 1.
            const auto first = dice.below(users.size());
            const auto count = 1 + dice.below(users.size());
            for (std::size_t u = 0; u < count; ++u) {
                reacting.push_back(users[(first + u) % users.size()]);
            }
            json::object reaction{{"emoji", std::move(emoji)}, {"users", std::move(reacting)}};
            if (dice.chance(20)) {
                // A single random user bursts; it need not be among the regular reactors.
                reaction["burst_users"] = json::array{users[dice.below(users.size())]};
            }
            reactions.push_back(std::move(reaction));
        }
        message["reactions"] = std::move(reactions);
    }
    // Reactions are drawn above whatever withReply is, so the later draws stay equal between a
    // listed message and its nested copy. Only the field is dropped here.
    if (!withReply) {
        message.erase("reactions");
    }
    // Drawn last, so the shapes above stay as they were.
    const auto rare = dice.below(1000);
    // About 1% of plain guild messages start the channel's remembered thread. In a channel without
    // one, those rolls fall through to the webhook case.
    if (inGuild && message["type"] == 0 && rare < 10 && startedThread_ != nullptr) {
        message["thread"] = *startedThread_;
        message["flags"] = message["flags"].as_int64() | 32;  // HAS_THREAD
    } else if (inGuild && message["type"] == 0 && rare < 30 && !message.contains("message_reference")) {
        // Posted by a webhook: the author is the webhook itself, flagged as a bot.
        const auto hook = std::to_string(1300000000000000000ull + channelNumber_);
        // The webhook id depends only on the channel number, so all webhook posts in one channel
        // share one author; the drawn content stays as it was.
        message["author"] = {{"id", hook},
                             {"username", "Deploy Hook"},
                             {"global_name", nullptr},
                             {"avatar", nullptr},
                             {"discriminator", "0000"},
                             {"public_flags", 0},
                             {"flags", 0},
                             {"bot", true}};
        message["webhook_id"] = hook;
    }
    return message;
}

}  // namespace sw::fake
