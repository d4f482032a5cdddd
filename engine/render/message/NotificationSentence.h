#pragma once

#include <optional>
#include <string>

#include "engine/model/Message.h"

namespace sw::render {

// The sentence Discord shows for a notification beyond the group, call, rename, pin, join, thread
// and poll ones: boosts, followed channels, discovery, AutoMod, subscriptions, stages, security
// alerts, purchases. `followsAuthor`: the sentence reads after the author's name ("Boosted the
// server." → "Alice boosted the server."); the others stand alone.
struct NotificationSentence {
    std::string text;
    bool followsAuthor = true;
};

// Nothing for the types that this does not cover.
std::optional<NotificationSentence> notificationSentence(const model::Message& msg);

// What stands for a message whose type this program does not know and that has no text.
std::string unsupportedTypeText(std::int64_t type);

// The embed in which Discord carries an AutoMod action's details; documents show them in the
// notification's sentence instead.
bool isAutoModerationEmbed(const model::Embed& embed);

}  // namespace sw::render
