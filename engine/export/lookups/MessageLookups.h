#pragma once

#include <boost/json.hpp>
#include <optional>
#include <string>

#include "engine/discord/Cancellation.h"
#include "engine/discord/DiscordApiClient.h"
#include "engine/export/ExportContext.h"
#include "engine/model/Message.h"

namespace sw::exporter {

// The reads that enrich a message before it is rendered: mentioned users, channels and roles
// (every format), the members behind author and mentions (JSON in a guild), the users of each
// reaction (JSON) and the invites the text links to (HTML). Results go into the export context's
// maps, cached for the job (a failure as nothing, so an id costs one request at most), or onto the
// message. A failed read is silent; only a cancelled export stops them, with OperationCancelled.
class MessageLookups {
  public:
    // Reads that the export waits for "all at once" run this many at a time.
    static constexpr std::size_t PARALLEL_READS = 8;

    MessageLookups(ExportContext& context, discord::DiscordApiClient& client,
                   const discord::Cancellation* cancellation)
        : context_(context), client_(client), cancellation_(cancellation) {}

    void populateMentions(const model::Message& message);
    void readMembers(const model::Message& message);
    void readReactionUsers(model::Message& message);
    void readInvites(model::Message& message);

  private:
    // The parsed body of a 2xx answer; nothing for another status, a transport failure or a body
    // that is not JSON.
    // `storage` holds the parsed answer; by default each value is allocated on its own.
    std::optional<boost::json::value> read(const std::string& endpoint,
                                           boost::json::storage_ptr storage = {}) const;
    // Several reads side by side, answers in the order of the endpoints.
    std::vector<std::optional<boost::json::value>> readAll(const std::vector<std::string>& endpoints) const;
    static std::string memberEndpoint(const std::string& guildId, const std::string& userId);

    ExportContext& context_;
    discord::DiscordApiClient& client_;
    const discord::Cancellation* cancellation_;
};

}  // namespace sw::exporter
