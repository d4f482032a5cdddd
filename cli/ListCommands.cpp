/*
 * Registers the guilds, dms and channels subcommands. Each opens the account, connects with its
 * token while showing guild-loading progress on a terminal, then prints guilds or one guild's
 * channels from the loaded catalogue. Channel lines are arranged by displayOrder, and every
 * printed name passes through cell so the tab-separated columns stay intact.
 */
#include "cli/ListCommands.h"

#include <unistd.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>

#include "cli/AccountOptions.h"
#include "cli/TerminalLanguage.h"
#include "cli/TerminalText.h"
#include "engine/discord/Catalogue.h"
#include "engine/discord/ChannelType.h"
#include "engine/discord/Snowflake.h"
#include "engine/net/HttpClient.h"

namespace sw::cli {
namespace {

using discord::ChannelRecord;

struct ListOptions {
    AccountOptions account;
    std::string guildId;
};

// Maps Discord channel type numbers to the words in the type column; any type not listed prints as
// "other".
std::string_view typeName(int type) {
    switch (type) {
        case discord::GuildText:
            return "text";
        case discord::DirectText:
            return "dm";
        case discord::GuildVoice:
            return "voice";
        case discord::GroupDirect:
            return "group-dm";
        case discord::GuildCategory:
            return "category";
        case discord::GuildAnnouncement:
            return "announcement";
        case discord::AnnouncementThread:
            return "announcement-thread";
        case discord::PublicThread:
            return "public-thread";
        case discord::PrivateThread:
            return "private-thread";
        case discord::GuildStageVoice:
            return "stage";
        case discord::GuildDirectory:
            return "directory";
        case discord::GuildForum:
            return "forum";
        case discord::GuildMedia:
            return "media";
        default:
            return "other";
    }
}

// Tabs and line breaks inside a name would break the columns.
std::string cell(std::string_view text) {
    // Works on a copy: tabs and line breaks become spaces before visibleOnTerminal, so one record
    // always stays one line with fixed columns.
    std::string out(text);
    std::ranges::replace_if(
        out, [](char c) { return c == '\t' || c == '\n' || c == '\r'; }, ' ');
    return visibleOnTerminal(out);
}

// The fourth column, the parent's name or empty, is printed only for the channels listing; dms
// lines have three columns.
void printChannel(const ChannelRecord& channel, bool withCategory) {
    std::cout << channel.id << '\t' << typeName(channel.type) << '\t' << cell(channel.name);
    if (withCategory) {
        std::cout << '\t' << cell(channel.parentName.value_or(""));
    }
    std::cout << '\n';
}

// Siblings by position, as Discord shows them: channels outside any category first, then each
// category followed by its channels.
std::vector<const ChannelRecord*> displayOrder(const std::vector<const ChannelRecord*>& channels) {
    // A channel without a position sorts as 0, and the stable sorts keep input order on ties, so
    // positions 2, none, 1 come out as none, 1, 2.
    const auto byPosition = [](const ChannelRecord* a, const ChannelRecord* b) {
        return a->position.value_or(0) < b->position.value_or(0);
    };
    std::map<std::string, std::vector<const ChannelRecord*>> children;
    std::vector<const ChannelRecord*> topLevel;
    std::vector<const ChannelRecord*> categories;
    for (const ChannelRecord* channel : channels) {
        // Each channel lands in exactly one bucket: categories, children keyed by parent id, or
        // the top level.
        if (channel->type == discord::GuildCategory) {
            categories.push_back(channel);
        } else if (channel->parentName) {
            children[*channel->parentId].push_back(channel);
        } else {
            topLevel.push_back(channel);
        }
    }
    std::ranges::stable_sort(topLevel, byPosition);
    std::ranges::stable_sort(categories, byPosition);
    std::vector<const ChannelRecord*> ordered = topLevel;
    for (const ChannelRecord* category : categories) {
        ordered.push_back(category);
        // operator[] yields an empty list for a category with no channels, so the category still
        // prints alone; erasing it afterwards leaves only unmatched parents for the last loop.
        auto& mine = children[category->id];
        std::ranges::stable_sort(mine, byPosition);
        ordered.insert(ordered.end(), mine.begin(), mine.end());
        children.erase(category->id);
    }
    // Children whose parent is not a category of this list (threads under channels, say).
    for (auto& [parentId, rest] : children) {
        // These groups follow all categories, in the map's string order of parent ids.
        std::ranges::stable_sort(rest, byPosition);
        ordered.insert(ordered.end(), rest.begin(), rest.end());
    }
    return ordered;
}

enum class Listing { Guilds, DirectMessages, GuildChannels };

// Returns the subcommand's exit status: the session's own nonzero status, 1 when the connection
// fails, 2 for a guild not in the account, else 0.
int list(Listing listing, const ListOptions& options) {
    AccountOptions::Session session = options.account.open([&](const AccountOptions::Account&) {
        // Checked inside the callback handed to open, so a malformed --guild is reported before
        // connectWithToken is ever called.
        if (listing == Listing::GuildChannels && !discord::isDiscordId(options.guildId)) {
            throw UsageError("--guild must be a guild id (decimal digits)");
        }
    });
    if (session.exitStatus != 0) {
        return session.exitStatus;
    }
    const AccountOptions::Account& account = session.account;
    const discord::ApiContext context{*session.http, account.endpoints};
    // Loading many guilds takes a while: a terminal sees how far it got.
    const bool showProgress = ::isatty(STDERR_FILENO) != 0;
    discord::ConnectionResult connection = discord::connectWithToken(
        context, account.token, account.kind, {}, [showProgress](std::size_t read, std::size_t count) {
            // The carriage return redraws one line in place, and the newline comes only when read
            // equals count, e.g. "3/3 guilds".
            if (showProgress) {
                std::cerr << "\rloading channels: " << read << "/" << count << " guilds"
                          << (read == count ? "\n" : "") << std::flush;
            }
        });
    if (!connection.ok) {
        std::cerr << "scrollwise-cli: " << inTerminalLanguage(connection.error) << "\n";
        return 1;
    }
    const auto& guilds = *connection.writes.guilds;
    const auto& channels = *connection.writes.channels;

    if (listing == Listing::Guilds) {
        for (const auto& guild : guilds) {
            std::cout << guild.id << '\t' << cell(guild.name) << '\n';
        }
        return 0;
    }
    const std::string guildId =
        listing == Listing::DirectMessages ? std::string(discord::DM_GUILD_ID) : options.guildId;
    // A well-formed id that is not among the account's guilds would otherwise print nothing and
    // exit 0; this makes it a usage error.
    if (listing == Listing::GuildChannels &&
        std::ranges::none_of(guilds, [&](const auto& guild) { return guild.id == guildId; })) {
        std::cerr << "scrollwise-cli: guild " << guildId
                  << " is not among this account's guilds (see `scrollwise-cli guilds`)\n";
        return 2;
    }
    std::vector<const ChannelRecord*> selected;
    for (const ChannelRecord& channel : channels) {
        if (channel.guildId == guildId) {
            selected.push_back(&channel);
        }
    }
    for (const ChannelRecord* channel : displayOrder(selected)) {
        printChannel(*channel, listing == Listing::GuildChannels);
    }
    return 0;
}

void addListing(CLI::App& app, int& status, const char* name, const char* description, Listing listing) {
    // Shared with the callback so the bound option storage outlives this function.
    auto options = std::make_shared<ListOptions>();
    CLI::App* command = app.add_subcommand(name, description);
    options->account.addTo(*command);
    if (listing == Listing::GuildChannels) {
        // Required only for channels; guilds and dms take just the account options.
        command->add_option("--guild", options->guildId, "guild id (see `scrollwise-cli guilds`)")
            ->required();
    }
    command->callback([options, listing, &status] { status = list(listing, *options); });
}

}  // namespace

void addListCommands(CLI::App& app, int& status) {
    addListing(app, status, "guilds", "list the account's guilds: id, name", Listing::Guilds);
    addListing(app, status, "dms", "list the account's direct messages: id, type, name",
               Listing::DirectMessages);
    addListing(app, status, "channels", "list a guild's channels: id, type, name, category",
               Listing::GuildChannels);
}

}  // namespace sw::cli
