#pragma once

#include <string>
#include <string_view>

#include "engine/export/ExportContext.h"
#include "engine/model/Emoji.h"
#include "engine/model/Message.h"
#include "engine/render/message/HtmlEscape.h"
#include "engine/render/message/PollResult.h"

// The markup of one message in the HTML document, piece by piece. Every function appends to
// `out`; every value is escaped exactly once on its way in (render::appendSafeHtml), and only the
// markdown renderer's output goes in as markup.
namespace sw::exporter::html {

using render::appendSafeHtml;
using render::RawHtml;

// The name shown for a message's author: member nick (of the member the export read, else the one
// the message carries), display name, user name, else "Unknown".
std::string authorNickname(const ExportContext& context, const model::Message& message);
// The author's avatar (guild avatar, account avatar, else Discord's default), as downloaded.
std::string authorAvatar(const ExportContext& context, const model::Message& message);
// "1 vote", "3 votes", with the locale's digit grouping.
std::string voteCount(const ExportContext& context, std::int64_t votes);

// Member joins, pins, renames, calls, closed polls …, with their icon.
void writeSystemNotification(std::string& out, const ExportContext& context, const model::Message& message);
// The closed poll's winner box under a poll-result notification.
void writePollResultBox(std::string& out, const ExportContext& context, const model::Message& message,
                        const render::PollResultProjection& result);

// A message with avatar, header and content, or its short timestamp when it joins a group.
void writeOrdinaryMessage(std::string& out, const ExportContext& context, const model::Message& message,
                          bool startsGroup);
void writeAttachments(std::string& out, const model::Message& message);
void writeForwardedMessage(std::string& out, const ExportContext& context, const model::Message& message);

// What follows the attachments, in this order.
void writeEmbeds(std::string& out, const ExportContext& context, const model::Message& message);
void writeStickers(std::string& out, const ExportContext& context, const model::Message& message);
void writeReactions(std::string& out, const ExportContext& context, const model::Message& message);
void writeButtons(std::string& out, const ExportContext& context, const model::Message& message);
void writeInvites(std::string& out, const ExportContext& context, const model::Message& message);
void writePoll(std::string& out, const ExportContext& context, const model::Message& message);

}  // namespace sw::exporter::html
