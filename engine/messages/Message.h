#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace sw::messages {

struct Message;

// One named value of a message: a plain text shown as it stands (a channel name, a status, a
// path, a system's own error text), or a message of its own, worded in the same language.
struct MessageArgument {
    MessageArgument(std::string argumentName, std::string value)
        : name(std::move(argumentName)), text(std::move(value)) {}
    MessageArgument(std::string argumentName, Message value);

    std::string name;
    std::string text;
    std::shared_ptr<const Message> message;  // set when the value is a message
};

// A fixed text of the product as its id and arguments, worded only where a front end shows it
// (wordMessage) in the language the user reads.
struct Message {
    Message() = default;
    explicit Message(std::string messageId, std::vector<MessageArgument> arguments = {})
        : id(std::move(messageId)), args(std::move(arguments)) {}

    std::string id;
    std::vector<MessageArgument> args;
};

// A text that has no entry of its own (a system's or a library's description), shown as it stands.
inline Message plainMessage(std::string text) {
    return Message("plain", {{"text", std::move(text)}});
}

bool operator==(const Message& a, const Message& b);
bool operator==(const MessageArgument& a, const MessageArgument& b);

// Writes the message as the log records it: its id and its reference text.
std::ostream& operator<<(std::ostream& out, const Message& message);

}  // namespace sw::messages
