/*
 * Turns the invite codes in a message's text into normalized invites, each read from the source,
 * and sets the message's list only when at least one resolves.
 */
#include "engine/export/lookups/MessageLookups.h"
#include "engine/render/message/Invites.h"

namespace sw::exporter {

void MessageLookups::readInvites(model::Message& message) {
    if (!message.content) {
        return;
    }
    std::vector<model::NormalizedInvite> invites;
    for (const std::string& code : render::extractInviteCodes(*message.content, context_.endpoints)) {
        // A failed read still reaches normalizeInvite, as nothing.
        if (std::optional<model::NormalizedInvite> invite = render::normalizeInvite(
                orNothing([&] { return source_.invite(code); }), code, context_.endpoints)) {
            invites.push_back(std::move(*invite));
        }
    }
    if (!invites.empty()) {
        message.invites = std::move(invites);
    }
}

}  // namespace sw::exporter
