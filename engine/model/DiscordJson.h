#pragma once

#include <boost/json/value.hpp>

#include "engine/model/Channel.h"
#include "engine/model/Guild.h"
#include "engine/model/Invite.h"
#include "engine/model/Member.h"
#include "engine/model/Role.h"
#include "engine/model/User.h"

namespace sw::model {

// Records written back as Discord's JSON objects, with every field the readers of Parse.h take:
// reading the object again gives the same record. Absent fields are left out.
boost::json::value toDiscordJson(const User& user);
boost::json::value toDiscordJson(const Member& member);
boost::json::value toDiscordJson(const Guild& guild);
boost::json::value toDiscordJson(const Channel& channel);
boost::json::value toDiscordJson(const Role& role);
boost::json::value toDiscordJson(const Invite& invite);

}  // namespace sw::model
