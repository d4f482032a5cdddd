#pragma once

#include <stdexcept>

#include "engine/messages/Message.h"

namespace sw::messages {

// A failure whose text the user reads: it carries the message for the front end to word, and
// what() gives the words it was first written in.
class MessageError : public std::runtime_error {
  public:
    explicit MessageError(Message message);

    const Message& message() const { return message_; }

  private:
    Message message_;
};

}  // namespace sw::messages
