#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/messages/MessageCatalogue.h"

// The engine's messages in the words they were first written in, for comparing with those words.
inline std::vector<std::string> writtenTexts(const std::vector<sw::messages::Message>& messages) {
    std::vector<std::string> texts;
    for (const sw::messages::Message& message : messages) {
        texts.push_back(sw::messages::asWritten(message));
    }
    return texts;
}

inline std::optional<std::string> writtenText(const std::optional<sw::messages::Message>& message) {
    return message ? std::optional<std::string>(sw::messages::asWritten(*message)) : std::nullopt;
}
