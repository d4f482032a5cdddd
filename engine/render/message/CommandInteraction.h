#pragma once

#include <optional>

#include "engine/model/Message.h"

namespace sw::render {

// The command that a message answers: its `interaction`, as apps sent it until 2024, else the
// command named by its `interaction_metadata`, as current and user-installed apps send it. Button
// and form interactions name no command and give nothing.
std::optional<model::Interaction> commandInteraction(const model::Message& msg);

}  // namespace sw::render
