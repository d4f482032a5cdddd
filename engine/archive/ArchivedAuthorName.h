#pragma once

#include <optional>
#include <string>

#include "engine/model/Message.h"

namespace sw::archive {

// The name search results give a message's author: the member's nick, else the display name,
// else the user name ("" without an author).
std::string archivedAuthorName(const model::Message& message, const std::optional<std::string>& nick);

}  // namespace sw::archive
