/*
 * Finds the command interaction a message answers, preferring the legacy field and otherwise
 * building one from the metadata's id, name and user; every other field of the built interaction
 * keeps its default.
 */
#include "engine/render/message/CommandInteraction.h"

namespace sw::render {

std::optional<model::Interaction> commandInteraction(const model::Message& msg) {
    if (msg.interaction) {
        return msg.interaction;
    }
    if (!msg.interaction_metadata || !msg.interaction_metadata->name ||
        msg.interaction_metadata->name->empty()) {
        return std::nullopt;
    }
    const model::InteractionMetadata& metadata = *msg.interaction_metadata;
    return model::Interaction{.id = metadata.id, .name = metadata.name, .user = metadata.user};
}

}  // namespace sw::render
