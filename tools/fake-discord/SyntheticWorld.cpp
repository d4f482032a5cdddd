/*
 * Builds a whole fake world in memory from three numbers (messages per channel, channel count,
 * seed): nine users, one guild with roles, members, text, voice and thread channels, two direct
 * channels, two tokens and one invite. IdMaker hands out setup ids in call order. The people,
 * roles, channel ids and thread objects are first gathered into a SyntheticCast, which every
 * SyntheticMessages channel shares to make its messages on demand. Each message channel gets a
 * channel number in a fixed order: text channels, then threads, then direct channels. The thread
 * objects need their last message ids before the thread channels exist, so the two steps must
 * agree on that numbering.
 */
#include <stdexcept>

#include "tools/fake-discord/Snowflake.h"
#include "tools/fake-discord/SyntheticMessages.h"
#include "tools/fake-discord/World.h"

namespace sw::fake {

namespace json = boost::json;

namespace {

// Objects that exist before the synthetic history begins get ids from 2022.
constexpr std::int64_t SETUP_TIME_MS = 1640995200000;
// Every synthetic thread holds this many messages; the thread object's message_count and
// last_message_id are derived from the same count.
constexpr std::size_t THREAD_MESSAGES = 10;
constexpr std::size_t DIRECT_MESSAGES = 20;

// Each next() moves the time passed to snowflakeAt 1000 ms past the previous call, starting at
// SETUP_TIME_MS, so setup ids are handed out in the order they are asked for.
class IdMaker {
  public:
    std::string next() { return std::to_string(snowflakeAt(SETUP_TIME_MS + 1000 * counter_++)); }

  private:
    std::int64_t counter_ = 0;
};

// Makes 32 lowercase hex digits that stay the same for the same seed text within one build; they
// stand in for avatar and icon hashes.
std::string hashFor(const std::string& seed) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string hash;
    // Setting the low bit keeps the start value odd. std::hash output is implementation-defined,
    // so another standard library may give different digits.
    std::uint64_t x = std::hash<std::string>{}(seed) | 1;
    for (int i = 0; i < 32; ++i) {
        x = x * 6364136223846793005ull + 1442695040888963407ull;
        // Only the top four bits of each step become a digit, one digit per step, 32 steps.
        hash += HEX[(x >> 60) & 0xF];
    }
    return hash;
}

// Turns the fixed list of people into user objects, taking one id each in list order. The last
// person is the bot, as SyntheticCast expects.
std::vector<json::object> makeUsers(IdMaker& ids) {
    struct Person {
        const char* username;
        const char* globalName;
        const char* discriminator;
        const char* avatar;  // "png", "gif" or none
    };
    static constexpr Person PEOPLE[] = {{"alice", "Alice", "0", "png"},
                                        {"bob", nullptr, "0", nullptr},
                                        {"carol", "Carol ✨", "1234", "gif"},
                                        {"dave", "Dave", "0", "png"},
                                        {"eve", "Eve", "0042", nullptr},
                                        {"frank", "Frank the Tank", "0", "png"},
                                        {"grace", "Grace", "0", "png"},
                                        {"heidi", "海蒂", "0", nullptr},
                                        {"scrollbot", "Scroll Bot", "4821", "png"}};
    std::vector<json::object> users;
    for (const auto& person : PEOPLE) {
        const auto id = ids.next();
        json::object user{
            {"id", id},
            {"username", person.username},
            {"global_name", person.globalName ? json::value(person.globalName) : json::value(nullptr)},
            {"discriminator", person.discriminator},
            {"avatar", nullptr},
            {"public_flags", 0}};
        if (person.avatar != nullptr) {
            const auto hash = hashFor(person.username);
            // An animated avatar gets its hash with an "a_" prefix, e.g. carol's becomes "a_"
            // followed by the 32 digits made from "carol".
            user["avatar"] = std::string(person.avatar) == "gif" ? "a_" + hash : hash;
        }
        if (std::string(person.username) == "scrollbot") {
            user["bot"] = true;
        }
        users.push_back(std::move(user));
    }
    return users;
}

// Makes a thread channel object. It always has THREAD_MESSAGES messages and three members, and all
// share one creation time.
json::object thread(const std::string& id, const std::string& guildId, const std::string& parentId,
                    const std::string& name, int type, bool archived, const std::string& lastMessageId,
                    const std::string& ownerId, const std::string& archiveTimestamp) {
    return {{"id", id},
            {"type", type},
            {"guild_id", guildId},
            {"parent_id", parentId},
            {"name", name},
            {"owner_id", ownerId},
            {"last_message_id", lastMessageId},
            {"message_count", THREAD_MESSAGES},
            {"member_count", 3},
            {"rate_limit_per_user", 0},
            {"flags", 0},
            {"thread_metadata",
             {{"archived", archived},
              {"auto_archive_duration", 1440},
              {"archive_timestamp", archiveTimestamp},
              {"locked", false},
              {"create_timestamp", "2023-01-01T00:00:00.000000+00:00"}}}};
}

}  // namespace

// Throws WorldError for a negative message count or fewer than one channel; zero messages per
// channel is allowed.
World World::synthetic(int messagesPerChannel, int channels, unsigned seed) {
    if (messagesPerChannel < 0 || channels < 1) {
        throw WorldError("a synthetic world needs at least one channel and no negative message count");
    }
    IdMaker ids;
    WorldData data;
    auto cast = std::make_shared<SyntheticCast>();
    cast->users = makeUsers(ids);
    cast->inviteCode = "synthetic";
    for (const auto& user : cast->users) {
        data.users.emplace(std::string(user.at("id").as_string()), user);
    }
    // The first user (alice) is the account that owns the guild, the threads and the group DM; the
    // last is the bot.
    const auto& account = cast->users.front();
    const auto& bot = cast->users.back();
    data.tokens.push_back({"user-token", std::string(account.at("id").as_string()), false, {}, {}, {}});
    // The bot token keeps the "Bot " prefix. This matches the world-file loader, which marks a
    // grant as a bot when its token starts that way.
    data.tokens.push_back({"Bot bot-token", std::string(bot.at("id").as_string()), true, {}, {}, {}});

    Guild guild;
    const auto guildId = ids.next();
    cast->guildId = guildId;
    guild.object = {{"id", guildId},
                    {"name", "Synthetic Guild"},
                    {"icon", hashFor("guild")},
                    {"owner_id", account.at("id")},
                    {"features", json::array{}}};
    static constexpr std::pair<const char*, std::int64_t> ROLES[] = {
        {"@everyone", 0}, {"Admin", 0xE74C3C}, {"Moderator", 0x3498DB}, {"Member", 0x2ECC71}, {"Muted", 0}};
    for (std::size_t i = 0; i < std::size(ROLES); ++i) {
        // The first role takes the guild's own id and is left out of roleIds, so messages can
        // never mention it as a role.
        const auto id = i == 0 ? guildId : ids.next();
        guild.roles.push_back(
            json::object{{"id", id},
                         {"name", ROLES[i].first},
                         {"color", ROLES[i].second},
                         {"position", static_cast<std::int64_t>(i == 0 ? 0 : std::size(ROLES) - i)},
                         {"hoist", i == 1},
                         {"mentionable", true},
                         {"permissions", "0"}});
        if (i > 0) {
            cast->roleIds.push_back(id);
        }
    }
    for (std::size_t i = 0; i < cast->users.size(); ++i) {
        const auto& user = cast->users[i];
        json::array roles;
        // With four mentionable roles the modulus is 3, so users cycle through Admin, Moderator
        // and Member (user 0 Admin, 1 Moderator, 2 Member, 3 Admin…), and nobody gets the last
        // role.
        roles.push_back(json::value(cast->roleIds[i % (cast->roleIds.size() - 1)]));
        json::object member{
            {"user", user},
            {"nick", i % 3 == 0 ? json::value(std::string(user.at("username").as_string()) + " (nick)")
                                : json::value(nullptr)},
            {"avatar", nullptr},
            {"roles", std::move(roles)},
            {"joined_at", "2022-06-01T10:00:00.000000+00:00"},
            {"deaf", false},
            {"mute", false}};
        // Only the third member (carol) gets a guild-specific avatar.
        if (i == 2) {
            member["avatar"] = hashFor("guild-avatar");
        }
        guild.members.emplace(std::string(user.at("id").as_string()), std::move(member));
    }

    // Records a channel under its guild. Threads go to threadIds and are joined by their owner;
    // every other channel goes to channelIds with no joined members.
    auto addChannel = [&](json::object object, bool isThread, std::shared_ptr<const MessageSource> messages) {
        const auto id = std::string(object.at("id").as_string());
        (isThread ? guild.threadIds : guild.channelIds).push_back(id);
        std::vector<std::string> joined;
        if (const auto* owner = object.if_contains("owner_id"); isThread && owner != nullptr) {
            joined.emplace_back(owner->as_string());
        }
        data.channels.emplace(
            id, Channel{std::move(object), guildId, isThread, std::move(messages), std::move(joined)});
    };
    // One empty message store, shared by the category and the voice channel.
    auto none = std::make_shared<StoredMessages>(std::vector<std::pair<std::uint64_t, json::object>>{});

    const auto categoryId = ids.next();
    addChannel(
        {{"id", categoryId}, {"type", 4}, {"guild_id", guildId}, {"name", "Text Channels"}, {"position", 0}},
        false, none);
    std::vector<std::string> textIds;
    // Text channel ids are drawn up front, so the cast can list them as mention targets before any
    // messages are made.
    for (int c = 0; c < channels; ++c) {
        textIds.push_back(ids.next());
    }
    cast->channelIds = textIds;
    // Threads are named before the channels' messages are made, so "thread created" notices can point at
    // them.
    struct ThreadPlan {
        std::string id, parentId, name;
        int type;
        bool archived;
    };
    std::vector<ThreadPlan> threads;
    for (int c = 0; c < channels; ++c) {
        const auto& parent = textIds[static_cast<std::size_t>(c)];
        // Every text channel gets an open thread and an archived one. Only the first channel also
        // gets a third, archived thread of the other thread type.
        threads.push_back({ids.next(), parent, "Discussion " + std::to_string(c + 1), 11, false});
        threads.push_back({ids.next(), parent, "Old topic " + std::to_string(c + 1), 11, true});
        if (c == 0) {
            threads.push_back({ids.next(), parent, "Moderators only", 12, true});
        }
    }
    // Text channels take channel numbers 0 to C-1 and threads the numbers after them.
    for (std::size_t k = 0; k < threads.size(); ++k) {
        const auto& plan = threads[k];
        // Later threads were archived earlier, a day apart, so archived listings page by time.
        const auto archiveTime =
            discordTimestamp(SETUP_TIME_MS + 400LL * 86'400'000 - static_cast<std::int64_t>(k) * 86'400'000);
        // The thread made from plan k will be channel number channels + k, and its last message is
        // index THREAD_MESSAGES - 1 there. The loop at the end must create the thread channels in
        // this same order for the id to match.
        const auto lastMessage = syntheticMessageId(
            seed, static_cast<unsigned>(channels) + static_cast<unsigned>(k), THREAD_MESSAGES - 1);
        cast->threads.push_back(thread(plan.id, guildId, plan.parentId, plan.name, plan.type, plan.archived,
                                       std::to_string(lastMessage), std::string(account.at("id").as_string()),
                                       archiveTime));
    }
    const std::shared_ptr<const SyntheticCast> sharedCast = cast;

    // Counts channel numbers across text channels, threads and direct channels. The category and
    // voice channel take none.
    unsigned channelNumber = 0;
    for (int c = 0; c < channels; ++c) {
        const auto& id = textIds[static_cast<std::size_t>(c)];
        auto messages = std::make_shared<SyntheticMessages>(
            sharedCast, id, channelNumber++, static_cast<std::size_t>(messagesPerChannel), seed);
        json::object channel{
            {"id", id},
            {"type", c % 5 == 4 ? 5 : 0},
            {"guild_id", guildId},
            {"name", "general-" + std::to_string(c + 1)},
            {"parent_id", categoryId},
            {"position", c},
            {"topic", c == 0 ? json::value("Talk about **anything**") : json::value(nullptr)},
            {"nsfw", false},
            {"rate_limit_per_user", 0},
            {"permission_overwrites", json::array{}}};
        // A channel with zero messages gets no last_message_id at all.
        if (messages->size() > 0) {
            channel["last_message_id"] = std::to_string(messages->idAt(messages->size() - 1));
        }
        addChannel(std::move(channel), false, messages);
    }
    addChannel({{"id", ids.next()},
                {"type", 2},
                {"guild_id", guildId},
                {"name", "Voice"},
                {"parent_id", categoryId},
                {"position", channels},
                {"bitrate", 64000},
                {"user_limit", 0}},
               false, none);
    // Thread channels take channel numbers channels, channels + 1, … in cast order, the same order
    // the plans used for their last_message_id.
    for (const auto& object : sharedCast->threads) {
        auto messages = std::make_shared<SyntheticMessages>(
            sharedCast, std::string(object.at("id").as_string()), channelNumber++, THREAD_MESSAGES, seed);
        addChannel(object, true, messages);
    }
    data.guilds.push_back(std::move(guild));

    // Direct messages have no guild: no role or channel mentions there.
    auto directCast = std::make_shared<SyntheticCast>(*cast);
    // Clearing guildId and threads makes a separate cast for the direct channels; the guild
    // channels keep the full one.
    directCast->guildId.clear();
    directCast->threads.clear();
    const std::shared_ptr<const SyntheticCast> sharedDirectCast = directCast;
    auto addDirect = [&](json::object object) {
        const auto id = std::string(object.at("id").as_string());
        data.directChannelIds.push_back(id);
        auto messages =
            std::make_shared<SyntheticMessages>(sharedDirectCast, id, channelNumber++, DIRECT_MESSAGES, seed);
        // Direct channels always hold DIRECT_MESSAGES messages, so the last index is fixed at 19.
        object["last_message_id"] = std::to_string(messages->idAt(DIRECT_MESSAGES - 1));
        data.channels.emplace(id, Channel{std::move(object), "", false, std::move(messages), {}});
    };
    // A one-to-one channel with the second user, then a group with users 1 to 3 owned by the
    // account.
    addDirect({{"id", ids.next()}, {"type", 1}, {"recipients", json::array{cast->users[1]}}});
    addDirect({{"id", ids.next()},
               {"type", 3},
               {"name", nullptr},
               {"icon", nullptr},
               {"owner_id", account.at("id")},
               {"recipients", json::array{cast->users[1], cast->users[2], cast->users[3]}}});

    // The invite code matches cast->inviteCode and points at the first text channel. Its member
    // count is the user count, nine.
    data.invites.emplace(
        "synthetic",
        json::object{
            {"code", "synthetic"},
            {"type", 0},
            {"guild",
             {{"id", guildId}, {"name", "Synthetic Guild"}, {"icon", data.guilds.front().object.at("icon")}}},
            {"channel", {{"id", textIds.front()}, {"name", "general-1"}, {"type", 0}}},
            {"inviter", account},
            {"approximate_member_count", cast->users.size()},
            {"approximate_presence_count", 3}});
    // Synthetic media addresses point at placeholders, as SyntheticMessages writes them with an
    // "{origin}" prefix.
    data.placeholderMedia = true;
    return World(std::make_shared<WorldData>(std::move(data)));
}

// Builds a one-channel world and returns that channel's messages as the server would serve them.
json::array World::syntheticMessages(int count, unsigned seed) {
    const auto world = synthetic(count, 1, seed);
    // Index 1 is the only text channel, because channelIds holds the category first and the voice
    // channel after.
    const auto& channel = world.channel(world.data().guilds.front().channelIds.at(1));
    json::array messages;
    for (std::size_t i = 0; i < channel->messages->size(); ++i) {
        messages.push_back(servedMessage(channel->messages->messageAt(i)));
    }
    return messages;
}

}  // namespace sw::fake
