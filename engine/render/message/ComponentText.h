#pragma once

#include <string>
#include <vector>

#include "engine/model/Message.h"

namespace sw::render {

// Whether the message is laid out from components (containers, sections, text displays …)
// instead of content and embeds.
bool isLaidOutFromComponents(const model::Message& msg);

// The text of such a layout: every text display's markdown in reading order (containers and
// sections walked in order), one after the other on lines of their own; "" without any.
std::string componentsText(const std::vector<model::Component>& components);

}  // namespace sw::render
