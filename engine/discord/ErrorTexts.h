#pragma once

#include <string_view>

#include "engine/discord/DiscordError.h"
#include "engine/messages/Message.h"

namespace sw::discord {

// The product's messages for failed Discord reads, in one table: what the sign-in, catalogue and
// lookup screens say, and what an export job says.

// Which read of an export job failed: the channel itself, or a page of its messages.
enum class JobRead { Channel, MessagePage };

// The screens' message of a failure; `detail` and `cause` as DiscordError keeps them.
messages::Message describeError(DiscordErrorKind kind, int status, std::string_view detail,
                                net::HttpFailureCause cause = net::HttpFailureCause::None);

// The export job's message of a failure.
messages::Message describeJobError(const DiscordError& error, JobRead read);

}  // namespace sw::discord
