#pragma once

#include "engine/discord/RateLimitPreference.h"
#include "engine/discord/ThreadInclusion.h"
#include "engine/discord/TokenKind.h"
#include "engine/export/PartitionLimit.h"
#include "engine/export/options/OptionNames.h"

namespace sw::exporter {

using discord::RateLimitPreference;
using discord::ThreadInclusion;
using discord::TokenKind;

// The command line has no word for a token kind: --bot says it.
inline constexpr OptionNames<TokenKind, 2> TOKEN_KIND_NAMES = {{
    {TokenKind::User, discord::tokenKindName(TokenKind::User), ""},
    {TokenKind::Bot, discord::tokenKindName(TokenKind::Bot), ""},
}};

inline constexpr OptionNames<RateLimitPreference, 3> RATE_LIMIT_NAMES = {{
    {RateLimitPreference::Optimal, discord::preferenceName(RateLimitPreference::Optimal), "optimal"},
    {RateLimitPreference::Burst, discord::preferenceName(RateLimitPreference::Burst), "burst"},
    {RateLimitPreference::Disabled, discord::preferenceName(RateLimitPreference::Disabled), "disabled"},
}};

inline constexpr OptionNames<ThreadInclusion, 3> THREAD_INCLUSION_NAMES = {{
    {ThreadInclusion::None, discord::threadInclusionName(ThreadInclusion::None), "none"},
    {ThreadInclusion::Active, discord::threadInclusionName(ThreadInclusion::Active), "active"},
    {ThreadInclusion::All, discord::threadInclusionName(ThreadInclusion::All), "all"},
}};

// The command line has no word for a partition mode: -p takes a count or a size (size mode, which
// reads a bare number as a count).
inline constexpr OptionNames<PartitionMode, 3> PARTITION_MODE_NAMES = {{
    {PartitionMode::None, "none", ""},
    {PartitionMode::Count, "count", ""},
    {PartitionMode::Size, "size", ""},
}};

}  // namespace sw::exporter
