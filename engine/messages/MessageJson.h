#pragma once

#include <boost/json/object.hpp>

#include "engine/messages/Message.h"

namespace sw::messages {

// The message as the page receives it: {"id": …, "args": {name: text or {"id", "args"}}}.
boost::json::object messageToJson(const Message& message);

}  // namespace sw::messages
