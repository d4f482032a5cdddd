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

// The message of any failure: a MessageError's own, else the exception's text as it stands, else
// `fallback` when that text is empty.
Message messageOf(const std::exception& error, const Message& fallback);

}  // namespace sw::messages
