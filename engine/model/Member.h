#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/model/User.h"

namespace sw::model {

// A guild member: the author's `member` on a message, a mention's `member`, or a member read.
struct Member {
    std::optional<User> user;  // present on member reads, absent on members embedded in messages
    std::optional<std::string> nick;
    std::optional<std::string> avatar;  // guild-specific avatar hash
    std::vector<std::string> roles;     // role ids
};

// An entry of a message's `mentions`: a user that may carry its guild member.
struct UserMention : User {
    std::optional<Member> member;
};

}  // namespace sw::model
