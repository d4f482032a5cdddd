#pragma once

#include <string>
#include <string_view>

#include "engine/export/ExportContext.h"
#include "engine/model/Message.h"
#include "engine/render/markdown/RenderOptions.h"

namespace sw::exporter {

// What the line-oriented documents (plain text, CSV) write for a message's text: the sentence of
// a system notification, the markdown rendered to plain text when the export asks for it, or the
// raw content. `mentionOptions` resolves mentions from the export's lookups.
std::string plainMessageContent(const model::Message& message, const ExportContext& context,
                                const render::RenderOptions& mentionOptions);

// The message's poll as lines of text, each ended by a line feed; "" without a poll.
std::string pollText(const model::Message& message, const ExportContext& context);

// "name" or "name#0007" (a discriminator other than "0" padded to four digits); `missingName`
// stands in for an absent user name.
std::string authorFullName(const model::Message& message, std::string_view missingName);

// The emoji's name, or "".
std::string_view reactionName(const model::Reaction& reaction);

}  // namespace sw::exporter
