/*
 * Picks the name a channel shows: its own non-empty name, else its recipients' names joined with
 * ", " in id order, else the channel id.
 */
#include "engine/discord/DirectMessages.h"

#include <algorithm>
#include <vector>

#include "engine/text/JsWhitespace.h"

namespace sw::discord {

std::string channelDisplayName(const model::Channel& channel) {
    if (channel.name && !channel.name->empty()) {
        return *channel.name;
    }
    std::vector<const model::User*> recipients;
    for (const model::User& user : channel.recipients) {
        recipients.push_back(&user);
    }
    // Ids are compared as strings, so "10" sorts before "9"; a stable sort keeps equal ids in
    // their listed order.
    std::ranges::stable_sort(recipients, {}, &model::User::id);
    std::string joined;
    for (const model::User* user : recipients) {
        // A global name that is blank by JS whitespace rules falls back to the username; a user
        // with neither adds nothing.
        const std::string name = user->global_name && !text::isJsBlank(*user->global_name)
                                     ? *user->global_name
                                     : user->username.value_or("");
        if (!name.empty()) {
            joined += joined.empty() ? "" : ", ";
            joined += name;
        }
    }
    return joined.empty() ? channel.id : joined;
}

}  // namespace sw::discord
