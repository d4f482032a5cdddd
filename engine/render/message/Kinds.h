#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace sw::render {

// Discord channel and message types by the names the documents use.
extern const std::map<std::int64_t, std::string_view> ChannelKindMap;
extern const std::map<std::int64_t, std::string_view> MessageKindMap;

// The kind name of a type, or the type's decimal number when it has none.
std::string channelKindName(std::int64_t type);
std::string messageKindName(std::int64_t type);

// Messages that Discord writes itself and shows as a sentence beside the author: member joins,
// pins, calls, renames (types 1 to 18), boosts, stage events, AutoMod actions, security alerts,
// purchases, closed polls and the like.
bool isSystemNotification(std::int64_t type);

// A type that Discord documents (or one of the notifications 1 to 18). Other types are newer than
// this program and read as a neutral line when they carry no text.
bool isKnownMessageType(std::int64_t type);

enum class EmbedKind { Rich, Image, Video, Gifv, Link, PollResult };

extern const std::map<std::string, EmbedKind, std::less<>> EMBED_KIND_BY_NAME;

// The kind of an embed by Discord's type name ("poll_result" → PollResult); unknown → Rich.
EmbedKind embedKindOfType(const std::optional<std::string>& type);

}  // namespace sw::render
