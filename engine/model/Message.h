#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/model/Attachment.h"
#include "engine/model/Channel.h"
#include "engine/model/Component.h"
#include "engine/model/Embed.h"
#include "engine/model/Indirect.h"
#include "engine/model/Interaction.h"
#include "engine/model/Invite.h"
#include "engine/model/Member.h"
#include "engine/model/MessageReference.h"
#include "engine/model/Poll.h"
#include "engine/model/Purchase.h"
#include "engine/model/Reaction.h"
#include "engine/model/StickerItem.h"
#include "engine/model/User.h"

namespace sw::model {

// Remote media address → what the documents show instead (a path into the media folder).
using AssetMap = std::unordered_map<std::string, std::string>;

struct MessageSnapshot;

// A Discord message, read once from the API's JSON. Every field Discord may leave out is
// optional; a field of the wrong type reads as absent. Lists read as empty when absent.
struct Message {
    // Bits of `flags`.
    static constexpr std::int64_t IS_COMPONENTS_V2 = 1 << 15;  // laid out from components only

    std::string id;         // always sent
    std::int64_t type = 0;  // always sent
    std::string timestamp;  // always sent, ISO 8601
    std::optional<std::string> edited_timestamp;
    std::optional<bool> pinned;
    std::optional<std::string> content;
    std::optional<User> author;
    std::optional<Member> member;
    std::vector<UserMention> mentions;
    // Channels of other servers that the text mentions (`id`, `guild_id`, `type`, `name`): sent
    // with messages crossposted from a followed channel, whose channels the reader cannot open.
    std::vector<Channel> mention_channels;
    std::vector<Attachment> attachments;
    std::vector<Embed> embeds;
    std::vector<StickerItem> sticker_items;
    std::vector<Reaction> reactions;
    std::optional<MessageReference> message_reference;
    // The message this one replies to. Discord sends null when the original was deleted; that
    // is told apart from "not a reply" by `referencedMessageDeleted`.
    std::optional<Indirect<Message>> referenced_message;
    bool referencedMessageDeleted = false;
    std::vector<MessageSnapshot> message_snapshots;  // forwards; only the first one is shown
    std::optional<Interaction> interaction;
    std::optional<InteractionMetadata> interaction_metadata;
    std::optional<Call> call;
    std::optional<Poll> poll;
    std::vector<Component> components;
    std::optional<std::int64_t> flags;
    std::optional<RoleSubscriptionData> role_subscription_data;
    std::optional<PurchaseNotification> purchase_notification;

    // Discord's object as received, its members in Discord's order; kept only when the page was
    // read for a format that stores it (the archive).
    std::string json;

    // Added by the export job, never read from Discord.
    std::optional<std::vector<NormalizedInvite>> invites;  // HTML documents, when any was read
    AssetMap assets;                                       // downloaded media of this message
};

// A forwarded message: a partial copy of the original (content, times, attachments, embeds,
// stickers).
struct MessageSnapshot {
    std::optional<Indirect<Message>> message;
};

}  // namespace sw::model
