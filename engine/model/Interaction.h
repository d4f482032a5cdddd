#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/model/User.h"

namespace sw::model {

// The slash command that a bot's message answers.
struct Interaction {
    std::optional<std::string> id;
    std::optional<std::string> name;  // the command
    std::optional<User> user;
};

// What current apps send instead of `interaction`: who ran which command. `name` is present for
// slash and context-menu commands only.
struct InteractionMetadata {
    std::optional<std::string> id;
    std::optional<std::int64_t> type;  // 2: a command, 3: a component, 5: a modal
    std::optional<std::string> name;
    std::optional<User> user;
};

struct Call {
    std::optional<std::string> ended_timestamp;
};

}  // namespace sw::model
