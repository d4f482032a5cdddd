#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/discord/Endpoints.h"
#include "engine/model/Message.h"

namespace sw::render {

// The plain-text block of a forwarded message ("{Forwarded Message}", its text, when it was sent,
// its attachments, embeds and stickers), or "" when the message forwards nothing.
std::string getMessageForwardedHeader(const model::Message& msg,
                                      const std::function<std::string(std::string_view)>& formatLocalTime,
                                      const discord::Endpoints& endpoints);

}  // namespace sw::render
