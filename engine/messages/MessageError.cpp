/*
 * MessageError keeps the Message for the front end and gives runtime_error its as-written wording,
 * which what() returns. messageOf recovers a Message from any exception.
 */
#include "engine/messages/MessageError.h"

#include "engine/messages/MessageCatalogue.h"

namespace sw::messages {

MessageError::MessageError(Message message)
    : std::runtime_error(asWritten(message)), message_(std::move(message)) {}

Message messageOf(const std::exception& error, const Message& fallback) {
    if (const auto* withMessage = dynamic_cast<const MessageError*>(&error)) {
        return withMessage->message();
    }
    return *error.what() != '\0' ? plainMessage(error.what()) : fallback;
}

}  // namespace sw::messages
