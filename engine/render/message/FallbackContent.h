#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/discord/Endpoints.h"
#include "engine/model/Message.h"

namespace sw::render {

// A message's text for the documents: its content (or what stands in for it), or for a system
// notification the sentence that describes it ("Pinned a message.", "Boosted the server." …).
std::string getFallbackContent(const model::Message& msg, std::string_view locale,
                               const discord::Endpoints& endpoints);

// For an ordinary message without content, the text that the documents show in its place: the
// content of the message that started a thread (type 21), the text of a layout of components, or
// a neutral line for a type newer than this program. Nothing when the message has content or
// nothing stands in for it.
std::optional<std::string> contentStandIn(const model::Message& msg);

}  // namespace sw::render
