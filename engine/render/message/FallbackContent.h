#pragma once

#include <string>
#include <string_view>

#include "engine/discord/Endpoints.h"
#include "engine/model/Message.h"

namespace sw::render {

// A message's text for the documents: its content, or for a system notification the sentence
// that describes it ("Pinned a message.", "Started a call that lasted 5 minutes." …).
std::string getFallbackContent(const model::Message& msg, std::string_view locale,
                               const discord::Endpoints& endpoints);

}  // namespace sw::render
