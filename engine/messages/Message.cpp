/*
 * Two messages are equal when their ids match and their arguments match in order. A nested message
 * argument is compared by value, not by pointer, so two separately built copies still compare
 * equal.
 */
#include "engine/messages/Message.h"

namespace sw::messages {

MessageArgument::MessageArgument(std::string argumentName, Message value)
    : name(std::move(argumentName)), message(std::make_shared<const Message>(std::move(value))) {}

bool operator==(const MessageArgument& a, const MessageArgument& b) {
    if (a.name != b.name || a.text != b.text || (a.message == nullptr) != (b.message == nullptr)) {
        return false;
    }
    return a.message == nullptr || *a.message == *b.message;
}

bool operator==(const Message& a, const Message& b) {
    return a.id == b.id && a.args == b.args;
}

}  // namespace sw::messages
