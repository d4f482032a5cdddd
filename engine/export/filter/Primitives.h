#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "engine/discord/Endpoints.h"
#include "engine/export/filter/Filter.h"

namespace sw::exporter {

// What "has:" can ask for. The order matters: the parser takes the first kind that the text
// after "has:" begins with.
enum class HasKind { Link, Embed, File, Video, Image, Sound, Pin, Invite };

inline constexpr std::array<std::string_view, 8> HAS_KINDS = {"link",  "embed", "file", "video",
                                                              "image", "sound", "pin",  "invite"};

// A free-text term: found as a word in the content, an embed's title, author name,
// description, footer, field names and values, the poll question or a poll answer.
FilterPtr containsFilter(std::string_view text);

// The author, a mentioned user or a reaction, equal to `value` with case ignored. Users match
// by name, display name, full name ("name#0001") or id; reactions by emoji id or name.
FilterPtr fromFilter(std::string_view value);
FilterPtr mentionsFilter(std::string_view value);
FilterPtr reactionFilter(std::string_view value);

FilterPtr hasFilter(HasKind kind, const discord::Endpoints& endpoints);

}  // namespace sw::exporter
