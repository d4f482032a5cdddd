#pragma once

#include <boost/json/value.hpp>
#include <optional>
#include <vector>

#include "engine/model/Channel.h"
#include "engine/model/Guild.h"
#include "engine/model/Invite.h"
#include "engine/model/Member.h"
#include "engine/model/Message.h"
#include "engine/model/Role.h"
#include "engine/model/User.h"

namespace sw::model {

// Reading Discord's JSON into records. Each reader answers nothing when the value is not an
// object; inside, unknown fields are ignored and a field of the wrong type reads as absent, so
// no payload can make them fail.
std::optional<Message> parseMessage(const boost::json::value& json);
std::optional<User> parseUser(const boost::json::value& json);
std::optional<Member> parseMember(const boost::json::value& json);
std::optional<Guild> parseGuild(const boost::json::value& json);
std::optional<Channel> parseChannel(const boost::json::value& json);
std::optional<Role> parseRole(const boost::json::value& json);
std::optional<Invite> parseInvite(const boost::json::value& json);
std::optional<ThreadListing> parseThreadListing(const boost::json::value& json);

// A page of messages as the listing answers it; entries that are not objects are skipped and a
// value that is not an array gives an empty list. With keepJson each message also holds its
// object's text (Message::json).
std::vector<Message> parseMessages(const boost::json::value& json, bool keepJson = false);

}  // namespace sw::model
