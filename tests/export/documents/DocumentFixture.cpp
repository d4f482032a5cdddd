/*
 * Loads a JSON test fixture into an ExportContext and a list of parsed messages, then replays
 * those messages through a DocumentWriter split into parts. loadDocumentFixture reads the file and
 * fills the context from the "export" object: the channel, an optional guild with its roles, the
 * cached and mentioned members, channels and roles, the date bounds, and the locale and time
 * settings. It then turns each entry of "messages" into a model::Message through readMessage,
 * which adds reactors, invites and asset mappings on top of what parseMessage gives. The context
 * is complete before any message is read, because invite normalization reads its endpoints.
 * renderParts calls preamble, message and postamble on the writer, in that order, for each part.
 */
#include "DocumentFixture.h"

#include <boost/json.hpp>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "engine/export/documents/DocumentOutput.h"
#include "engine/model/Parse.h"
#include "engine/render/message/Invites.h"
#include "support/TestFiles.h"

namespace sw::exporter {

namespace {

namespace json = boost::json;

// Gives the fallback when the key is missing or holds a non-string such as a number or null, so
// optional fixture fields can be left out.
std::string text(const json::object& obj, std::string_view key, std::string fallback = {}) {
    const json::value* v = obj.if_contains(key);
    return v && v->is_string() ? std::string(v->get_string()) : fallback;
}

// Unlike text, keeps absence apart from an empty string: a missing or non-string value gives
// nullopt, not "".
std::optional<std::string> optionalText(const json::object& obj, std::string_view key) {
    const json::value* v = obj.if_contains(key);
    return v && v->is_string() ? std::optional<std::string>(v->get_string()) : std::nullopt;
}

// Falls back to a function-local static empty array, so callers can loop over the result without
// checks and the returned reference stays valid.
const json::array& array(const json::object& obj, std::string_view key) {
    static const json::array empty;
    const json::value* v = obj.if_contains(key);
    return v && v->is_array() ? v->get_array() : empty;
}

// Reacting users as the reaction lookup resolves them, given ready-made in the fixture.
std::vector<model::ReactionUser> reactionUsers(const json::array& users) {
    std::vector<model::ReactionUser> out;
    for (const json::value& entry : users) {
        // Each entry must be an object, or as_object throws. A missing discriminator becomes
        // "0000", and isBot and isBurst are false unless present, in which case they must be
        // booleans.
        const json::object& user = entry.as_object();
        model::ReactionUser resolved;
        resolved.id = text(user, "id");
        resolved.name = text(user, "name");
        resolved.discriminator = text(user, "discriminator", "0000");
        resolved.nickname = text(user, "nickname");
        resolved.color = optionalText(user, "color");
        resolved.isBot = user.contains("isBot") && user.at("isBot").as_bool();
        resolved.avatarUrl = text(user, "avatarUrl");
        resolved.isBurst = user.contains("isBurst") && user.at("isBurst").as_bool();
        out.push_back(resolved);
    }
    return out;
}

model::Message readMessage(const json::object& raw, const ExportContext& context) {
    // The rest of this function overlays, on the parsed message, data that is not in the raw
    // message shape.
    model::Message message = *model::parseMessage(raw);
    // What the export job adds before rendering: reacting users, invites and downloaded media.
    const json::array& reactions = array(raw, "reactions");
    // Raw and parsed reactions are matched by position, and the loop stops at the shorter list.
    // With 3 raw and 2 parsed reactions, only indices 0 and 1 get users.
    for (std::size_t i = 0; i < reactions.size() && i < message.reactions.size(); ++i) {
        const json::object& reaction = reactions[i].as_object();
        // A reaction without "users" keeps whatever parseMessage gave it.
        if (reaction.contains("users")) {
            message.reactions[i].users = reactionUsers(reaction.at("users").as_array());
        }
    }
    // message.invites is replaced only when "invites" is present. Invites that normalizeInvite
    // turns down are dropped, so the list can be shorter than the fixture's.
    if (raw.contains("invites")) {
        std::vector<model::NormalizedInvite> invites;
        for (const json::value& invite : raw.at("invites").as_array()) {
            std::string code = text(invite.as_object(), "code");
            if (auto normalized =
                    render::normalizeInvite(model::parseInvite(invite), code, context.endpoints)) {
                invites.push_back(*normalized);
            }
        }
        message.invites = invites;
    }
    // Maps each remote URL to a local path, and every value must be a string. An entry for a
    // remote that is already present is overwritten.
    if (raw.contains("assets")) {
        for (const auto& [remote, local] : raw.at("assets").as_object()) {
            message.assets[std::string(remote)] = std::string(local.as_string());
        }
    }
    return message;
}

}  // namespace

// Throws runtime_error when the file cannot be read. Malformed JSON, or a missing "export" or
// "channel", throws from boost::json.
DocumentFixture loadDocumentFixture(const std::filesystem::path& file) {
    const std::optional<std::string> content = sw::testing::readFileIfAny(file);
    if (!content) {
        throw std::runtime_error("cannot read " + file.string());
    }
    json::object root = json::parse(*content).as_object();
    const json::object& options = root.at("export").as_object();

    DocumentFixture fixture;
    ExportContext& context = fixture.context;
    context.endpoints = discord::Endpoints{};
    // Assigns through a model::Channel reference, so only the base part of context.channel is
    // replaced; categoryName and iconUrl are set right after.
    static_cast<model::Channel&>(context.channel) = *model::parseChannel(options.at("channel"));
    context.channel.categoryName = optionalText(options, "categoryName");
    context.channel.iconUrl = optionalText(options, "channelIconUrl");
    // A guild is recorded only when "guild" is an object; otherwise context.guild keeps its
    // default.
    if (const json::value* guild = options.if_contains("guild"); guild && guild->is_object()) {
        ExportGuild exportGuild;
        exportGuild.id = text(guild->as_object(), "id");
        exportGuild.name = text(guild->as_object(), "name");
        exportGuild.iconUrl = optionalText(guild->as_object(), "iconUrl");
        // For the DM guild id, rolesMap stays an empty optional rather than an empty map, and any
        // roles in the fixture are ignored.
        if (exportGuild.id != discord::DM_GUILD_ID) {
            exportGuild.rolesMap.emplace();
            for (const json::value& raw : array(options, "roles")) {
                // A later role with the same id replaces the earlier one in the map.
                model::Role role = *model::parseRole(raw);
                (*exportGuild.rolesMap)[role.id] = role;
            }
        }
        context.guild = exportGuild;
    }
    // In this block and the three below, each object key is used as the id and the parse result is
    // passed on unchecked.
    if (const json::value* members = options.if_contains("members")) {
        for (const auto& [id, member] : members->as_object()) {
            context.recordCachedMember(std::string(id), model::parseMember(member));
        }
    }
    if (const json::value* members = options.if_contains("mentionedMembers")) {
        for (const auto& [id, member] : members->as_object()) {
            context.recordMentionedMember(std::string(id), model::parseMember(member));
        }
    }
    if (const json::value* channels = options.if_contains("mentionedChannels")) {
        for (const auto& [id, channel] : channels->as_object()) {
            context.recordMentionedChannel(std::string(id), model::parseChannel(channel));
        }
    }
    if (const json::value* roles = options.if_contains("mentionedRoles")) {
        for (const auto& [id, role] : roles->as_object()) {
            context.recordMentionedRole(std::string(id), model::parseRole(role));
        }
    }
    // Missing bounds become empty strings.
    context.after = text(options, "after");
    context.before = text(options, "before");
    context.locale = text(options, "locale", "en-US");
    // UTC normalization is on unless "utc" is given as false; when given, it must be a boolean.
    context.utcNormalization = !options.contains("utc") || options.at("utc").as_bool();
    context.guildIconUrl = optionalText(options, "guildIconUrl");
    // These lines must follow the assignments above, because they read the values just set.
    context.mentions.locale = context.locale;
    context.mentions.utcNormalization = context.utcNormalization;
    context.mentions.endpoints = context.endpoints;
    context.timeFormatter =
        std::make_shared<render::LocalTimeFormatter>(context.locale, context.utcNormalization);
    fixture.timeZone = text(options, "timeZone", "UTC");
    fixture.lightTheme = options.contains("lightTheme") && options.at("lightTheme").as_bool();
    // When absent, messagesPerPart stays 0, which means a single part.
    if (const json::value* perPart = options.if_contains("messagesPerPart")) {
        fixture.messagesPerPart = static_cast<std::size_t>(perPart->as_int64());
    }
    // Read last, once the context holds its endpoints, which readMessage needs for invites.
    for (const json::value& raw : array(root, "messages")) {
        fixture.messages.push_back(readMessage(raw.as_object(), context));
    }
    return fixture;
}

// With 5 messages and messagesPerPart 2, the parts hold 2, 2 and 1 messages, and each is closed by
// postamble with its own count. With 0, all messages go into one part. With no messages, one part
// holding only the preamble and postamble is still returned.
std::vector<std::string> renderParts(const DocumentFixture& fixture, DocumentWriter& writer) {
    std::vector<std::string> parts;
    auto output = std::make_unique<StringOutput>();
    std::uint64_t count = 0;
    // Captures count and output by reference, so it always closes whichever part is current, with
    // that part's count.
    auto finish = [&] { writer.postamble(fixture.context, count, *output); };
    writer.preamble(fixture.context, *output);
    for (const model::Message& message : fixture.messages) {
        // The split comes before the next message is written, so an even division leaves no empty
        // trailing part: 4 messages at 2 per part give exactly 2 parts.
        if (fixture.messagesPerPart > 0 && count == fixture.messagesPerPart) {
            finish();
            parts.push_back(output->text());
            // Each part gets a fresh output, so its text starts empty.
            output = std::make_unique<StringOutput>();
            count = 0;
            writer.preamble(fixture.context, *output);
        }
        writer.message(fixture.context, message, *output);
        ++count;
    }
    finish();
    parts.push_back(output->text());
    return parts;
}

}  // namespace sw::exporter
