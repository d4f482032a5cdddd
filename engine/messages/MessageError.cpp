#include "engine/messages/MessageError.h"

#include "engine/messages/MessageCatalogue.h"

namespace sw::messages {

MessageError::MessageError(Message message)
    : std::runtime_error(asWritten(message)), message_(std::move(message)) {}

}  // namespace sw::messages
