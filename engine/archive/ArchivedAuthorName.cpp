/*
 * Picks the name shown for a message's author: a non-empty nick wins, then a non-empty global
 * name, then the username, and the id when there is no username; a message without an author gives
 * an empty string.
 */
#include "engine/archive/ArchivedAuthorName.h"

namespace sw::archive {

std::string archivedAuthorName(const model::Message& message, const std::optional<std::string>& nick) {
    if (nick && !nick->empty()) {
        return *nick;
    }
    if (!message.author) {
        return {};
    }
    if (message.author->global_name && !message.author->global_name->empty()) {
        return *message.author->global_name;
    }
    return message.author->username.value_or(message.author->id);
}

}  // namespace sw::archive
