/*
 * Converts a Message to the object the page receives: text arguments become strings and message
 * arguments nested objects. If an argument name repeats, the last value wins.
 */
#include "engine/messages/MessageJson.h"

namespace sw::messages {

boost::json::object messageToJson(const Message& message) {
    boost::json::object args;
    for (const MessageArgument& argument : message.args) {
        if (argument.message != nullptr) {
            args[argument.name] = messageToJson(*argument.message);
        } else {
            args[argument.name] = argument.text;
        }
    }
    return {{"id", message.id}, {"args", std::move(args)}};
}

}  // namespace sw::messages
