/*
 * Reads Discord's JSON into the model records and tolerates unexpected shapes. Small readers take
 * a field as text, integer, flag, nested object or list, and give absent or empty for a missing or
 * wrongly typed value. Per-record readers combine these, and messages are built from the record
 * readers. Component and message nesting stop at fixed depths. The public parse functions accept
 * any json::value and return nullopt, or an empty list, unless it is an object, or an array for
 * parseMessages.
 */
#include "engine/model/Parse.h"

#include <boost/json.hpp>
#include <cmath>
#include <limits>

namespace sw::model {

namespace {

namespace json = boost::json;

// Returns a pointer into the object, or null when the key is missing; every caller checks the
// value's type before reading it.
const json::value* field(const json::object& obj, std::string_view key) {
    return obj.if_contains(key);
}

// Only a JSON string counts; a number, null or object under the key gives nullopt.
std::optional<std::string> text(const json::object& obj, std::string_view key) {
    const json::value* v = field(obj, key);
    if (v == nullptr || !v->is_string()) {
        return std::nullopt;
    }
    return std::string(v->get_string());
}

// A missing or non-string value becomes the empty string, because the records hold these fields as
// plain strings.
std::string requiredText(const json::object& obj, std::string_view key) {
    return text(obj, key).value_or(std::string());
}

// Accepts any JSON number that is exactly a whole value inside int64's range, whichever of boost's
// three number kinds the parser chose.
std::optional<std::int64_t> integer(const json::object& obj, std::string_view key) {
    const json::value* v = field(obj, key);
    if (v == nullptr) {
        return std::nullopt;
    }
    if (v->is_int64()) {
        return v->get_int64();
    }
    if (v->is_uint64()) {
        std::uint64_t u = v->get_uint64();
        // Values above INT64_MAX, such as 2^63, read as absent instead of wrapping to a negative
        // number.
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return static_cast<std::int64_t>(u);
        }
        return std::nullopt;
    }
    if (v->is_double()) {
        // JSON has one number type; 12.0 is still a whole number, 1e300 or 0.5 are not.
        double d = v->get_double();
        // The ±9.2e18 bounds stay just inside int64's range of about ±9.223e18, so the cast is
        // defined. NaN and infinities fail isfinite first.
        if (std::isfinite(d) && d == std::trunc(d) && d >= -9.2e18 && d <= 9.2e18) {
            return static_cast<std::int64_t>(d);
        }
    }
    return std::nullopt;
}

// Only true or false count; 0, 1 or "true" read as absent.
std::optional<bool> flag(const json::object& obj, std::string_view key) {
    const json::value* v = field(obj, key);
    if (v == nullptr || !v->is_bool()) {
        return std::nullopt;
    }
    return v->get_bool();
}

// Reads a nested object with `read` when it is present and is an object.
template <typename Reader>
auto nested(const json::object& obj, std::string_view key, Reader read)
    -> std::optional<decltype(read(std::declval<const json::object&>()))> {
    // The optional wraps whatever the reader returns, so a reader that itself returns an optional
    // yields a nested optional (see purchase_notification).
    const json::value* v = field(obj, key);
    if (v == nullptr || !v->is_object()) {
        return std::nullopt;
    }
    return read(v->get_object());
}

// Reads every object entry of an array field; other entries are skipped.
template <typename Reader>
auto list(const json::object& obj, std::string_view key, Reader read)
    -> std::vector<decltype(read(std::declval<const json::object&>()))> {
    // Because non-object entries are dropped, an index into the result need not match the same
    // index in the JSON array.
    std::vector<decltype(read(std::declval<const json::object&>()))> out;
    const json::value* v = field(obj, key);
    if (v == nullptr || !v->is_array()) {
        return out;
    }
    const json::array& arr = v->get_array();
    // Reserves room for every entry, even those that are later skipped.
    out.reserve(arr.size());
    for (const json::value& entry : arr) {
        if (entry.is_object()) {
            out.push_back(read(entry.get_object()));
        }
    }
    return out;
}

// Like list, but keeps string entries; numbers, objects and nulls in the array are skipped.
std::vector<std::string> textList(const json::object& obj, std::string_view key) {
    std::vector<std::string> out;
    const json::value* v = field(obj, key);
    if (v == nullptr || !v->is_array()) {
        return out;
    }
    for (const json::value& entry : v->get_array()) {
        if (entry.is_string()) {
            out.emplace_back(entry.get_string());
        }
    }
    return out;
}

// Only the id is required, and it becomes empty when missing. The other fields are optional and
// keep absent as absent.
User readUser(const json::object& o) {
    return User{
        .id = requiredText(o, "id"),
        .username = text(o, "username"),
        .global_name = text(o, "global_name"),
        .discriminator = text(o, "discriminator"),
        .avatar = text(o, "avatar"),
        .bot = flag(o, "bot"),
    };
}

// A member embedded in a message usually has no user object, so user is then nullopt.
Member readMember(const json::object& o) {
    return Member{
        .user = nested(o, "user", readUser),
        .nick = text(o, "nick"),
        .avatar = text(o, "avatar"),
        .roles = textList(o, "roles"),
    };
}

// A mention is a user object with an optional member beside its own fields. The user part is read
// from the same object and assigned through the base reference, then member is added.
UserMention readMention(const json::object& o) {
    UserMention mention;
    static_cast<User&>(mention) = readUser(o);
    mention.member = nested(o, "member", readMember);
    return mention;
}

Emoji readEmoji(const json::object& o) {
    return Emoji{.id = text(o, "id"), .name = text(o, "name"), .animated = flag(o, "animated")};
}

// size and flags go through integer, so a size sent as 1024.0 still reads as 1024. Flags bits are
// tested later against Attachment's constants.
Attachment readAttachment(const json::object& o) {
    return Attachment{
        .id = requiredText(o, "id"),
        .filename = text(o, "filename"),
        .size = integer(o, "size"),
        .url = text(o, "url"),
        .proxy_url = text(o, "proxy_url"),
        .content_type = text(o, "content_type"),
        .description = text(o, "description"),
        .flags = integer(o, "flags"),
    };
}

EmbedMedia readEmbedMedia(const json::object& o) {
    return EmbedMedia{
        .url = text(o, "url"),
        .proxy_url = text(o, "proxy_url"),
        .width = integer(o, "width"),
        .height = integer(o, "height"),
    };
}

// The author, footer and field subobjects are read by in-place lambdas. images is read as well,
// although Discord never sends it.
Embed readEmbed(const json::object& o) {
    return Embed{
        .type = text(o, "type"),
        .title = text(o, "title"),
        .url = text(o, "url"),
        .timestamp = text(o, "timestamp"),
        .description = text(o, "description"),
        .color = integer(o, "color"),
        .author = nested(o, "author",
                         [](const json::object& a) {
                             return EmbedAuthor{
                                 .name = text(a, "name"),
                                 .url = text(a, "url"),
                                 .icon_url = text(a, "icon_url"),
                                 .proxy_icon_url = text(a, "proxy_icon_url"),
                             };
                         }),
        .thumbnail = nested(o, "thumbnail", readEmbedMedia),
        .image = nested(o, "image", readEmbedMedia),
        .video = nested(o, "video", readEmbedMedia),
        .footer = nested(o, "footer",
                         [](const json::object& f) {
                             return EmbedFooter{
                                 .text = text(f, "text"),
                                 .icon_url = text(f, "icon_url"),
                                 .proxy_icon_url = text(f, "proxy_icon_url"),
                             };
                         }),
        .fields = list(o, "fields",
                       [](const json::object& f) {
                           return EmbedField{
                               .name = text(f, "name"),
                               .value = text(f, "value"),
                               .inline_ = flag(f, "inline"),
                           };
                       }),
        .images = list(o, "images", readEmbedMedia),
    };
}

// A sticker without an id keeps an empty id rather than being dropped.
StickerItem readSticker(const json::object& o) {
    return StickerItem{
        .id = requiredText(o, "id"),
        .name = text(o, "name"),
        .format_type = integer(o, "format_type"),
    };
}

Reaction readReaction(const json::object& o) {
    // count_details is read once into a pair of burst and normal counts. Both then come from the
    // same nested object, and both are nullopt when it is missing.
    const auto details = nested(o, "count_details", [](const json::object& d) {
        return std::pair{integer(d, "burst"), integer(d, "normal")};
    });
    // A reaction without an emoji object gets an empty Emoji instead of being dropped. users stays
    // unset here.
    return Reaction{
        .emoji = nested(o, "emoji", readEmoji).value_or(Emoji{}),
        .count = integer(o, "count"),
        .burstCount = details ? details->first : std::nullopt,
        .normalCount = details ? details->second : std::nullopt,
        .users = std::nullopt,
    };
}

// type keeps whatever integer was sent; MessageReference::FORWARD, which is 1, marks a forward.
MessageReference readReference(const json::object& o) {
    return MessageReference{
        .message_id = text(o, "message_id"),
        .channel_id = text(o, "channel_id"),
        .guild_id = text(o, "guild_id"),
        .type = integer(o, "type"),
    };
}

PollMedia readPollMedia(const json::object& o) {
    return PollMedia{.text = text(o, "text"), .emoji = nested(o, "emoji", readEmoji)};
}

// The question and each answer share readPollMedia. The results hold per-answer counts keyed by
// the answer's id, and an answer whose entry is not an object is skipped.
Poll readPoll(const json::object& o) {
    return Poll{
        .question = nested(o, "question", readPollMedia),
        .answers = list(o, "answers",
                        [](const json::object& a) {
                            return PollAnswer{
                                .answer_id = integer(a, "answer_id"),
                                .poll_media = nested(a, "poll_media", readPollMedia),
                            };
                        }),
        .results = nested(o, "results",
                          [](const json::object& r) {
                              return PollResults{
                                  .is_finalized = flag(r, "is_finalized"),
                                  .answer_counts = list(r, "answer_counts",
                                                        [](const json::object& c) {
                                                            return PollAnswerCount{
                                                                .id = integer(c, "id"),
                                                                .count = integer(c, "count"),
                                                                .me_voted = flag(c, "me_voted"),
                                                            };
                                                        }),
                              };
                          }),
        .allow_multiselect = flag(o, "allow_multiselect"),
        .expiry = text(o, "expiry"),
    };
}

// Rows nest buttons and Discord's newer layouts nest deeper; a hostile payload could nest
// without end, so depth is bounded instead of trusting the input.
constexpr int MAX_COMPONENT_DEPTH = 8;

// Used for a thumbnail's media, a file and each gallery item, so all three read the same three
// fields.
UnfurledMedia readUnfurledMedia(const json::object& o) {
    return UnfurledMedia{
        .url = text(o, "url"), .proxy_url = text(o, "proxy_url"), .content_type = text(o, "content_type")};
}

// Every component type is read with the same field list; fields its type does not use stay absent
// when the JSON omits them. depth is 1 for a component directly in a message.
Component readComponent(const json::object& o, int depth) {
    Component c{
        .type = integer(o, "type"),
        .style = integer(o, "style"),
        .label = text(o, "label"),
        .emoji = nested(o, "emoji", readEmoji),
        .url = text(o, "url"),
        .placeholder = text(o, "placeholder"),
        .options = list(o, "options",
                        [](const json::object& option) {
                            return SelectOption{.label = text(option, "label"),
                                                .emoji = nested(option, "emoji", readEmoji)};
                        }),
        .content = text(o, "content"),
        .media = nested(o, "media", readUnfurledMedia),
        .description = text(o, "description"),
        .items = list(o, "items",
                      [](const json::object& item) {
                          return GalleryItem{.media = nested(item, "media", readUnfurledMedia),
                                             .description = text(item, "description"),
                                             .spoiler = flag(item, "spoiler")};
                      }),
        .file = nested(o, "file", readUnfurledMedia),
        .name = text(o, "name"),
        .size = integer(o, "size"),
        .spoiler = flag(o, "spoiler"),
        .divider = flag(o, "divider"),
        .spacing = integer(o, "spacing"),
        .accent_color = integer(o, "accent_color"),
        .components = {},
        .accessory = {},
    };
    // Children are read only while depth < 8, so a component at depth 8 keeps its own fields but
    // gets empty components and accessory. For example, a container at depth 7 still reads its
    // children at depth 8, and they read no further.
    if (depth < MAX_COMPONENT_DEPTH) {
        c.components = list(o, "components",
                            [depth](const json::object& child) { return readComponent(child, depth + 1); });
        if (const json::value* accessory = field(o, "accessory");
            accessory != nullptr && accessory->is_object()) {
            // The single accessory object becomes a one-element vector; a missing or non-object
            // accessory leaves the vector empty.
            c.accessory.push_back(readComponent(accessory->get_object(), depth + 1));
        }
    }
    return c;
}

// Replies and forwards nest messages; Discord nests one level, anything deeper is cut off so
// that a crafted document cannot exhaust the stack.
constexpr int MAX_MESSAGE_DEPTH = 4;

// Declared ahead so that readMessage can read mention_channels with it.
Channel readChannel(const json::object& o);

// depth is 1 for a top-level message; replies and forwarded snapshots are read at depth + 1.
Message readMessage(const json::object& o, int depth) {
    Message m;
    m.id = requiredText(o, "id");
    // type defaults to 0 when it is missing or not a whole number in range.
    m.type = integer(o, "type").value_or(0);
    m.timestamp = requiredText(o, "timestamp");
    m.edited_timestamp = text(o, "edited_timestamp");
    m.pinned = flag(o, "pinned");
    m.content = text(o, "content");
    m.author = nested(o, "author", readUser);
    m.member = nested(o, "member", readMember);
    m.mentions = list(o, "mentions", readMention);
    m.mention_channels = list(o, "mention_channels", readChannel);
    m.attachments = list(o, "attachments", readAttachment);
    m.embeds = list(o, "embeds", readEmbed);
    m.sticker_items = list(o, "sticker_items", readSticker);
    m.reactions = list(o, "reactions", readReaction);
    m.message_reference = nested(o, "message_reference", readReference);
    m.interaction = nested(o, "interaction", [](const json::object& i) {
        return Interaction{.id = text(i, "id"), .name = text(i, "name"), .user = nested(i, "user", readUser)};
    });
    m.interaction_metadata = nested(o, "interaction_metadata", [](const json::object& i) {
        return InteractionMetadata{.id = text(i, "id"),
                                   .type = integer(i, "type"),
                                   .name = text(i, "name"),
                                   .user = nested(i, "user", readUser)};
    });
    m.call = nested(
        o, "call", [](const json::object& c) { return Call{.ended_timestamp = text(c, "ended_timestamp")}; });
    m.poll = nested(o, "poll", readPoll);
    // Top-level components start at depth 1, so the component bound counts from here.
    m.components = list(o, "components", [](const json::object& c) { return readComponent(c, 1); });
    m.flags = integer(o, "flags");
    m.role_subscription_data = nested(o, "role_subscription_data", [](const json::object& r) {
        return RoleSubscriptionData{.tier_name = text(r, "tier_name"),
                                    .total_months_subscribed = integer(r, "total_months_subscribed"),
                                    .is_renewal = flag(r, "is_renewal")};
    });
    m.purchase_notification = nested(o, "purchase_notification", [](const json::object& p) {
        // nested over a reader that returns optional gives optional<optional<string>>, and
        // value_or(nullopt) flattens it. A missing guild_product_purchase and a missing
        // product_name therefore both give nullopt.
        return PurchaseNotification{.product_name =
                                        nested(p, "guild_product_purchase", [](const json::object& g) {
                                            return text(g, "product_name");
                                        }).value_or(std::nullopt)};
    });

    // Only messages at depth 1 to 3 read their reply and forwards. Starting from 1, a reply chain
    // is read down to depth 4. The depth-4 message gets no referenced_message or snapshots, and
    // its referencedMessageDeleted stays false even if Discord sent null.
    if (depth < MAX_MESSAGE_DEPTH) {
        // A present key holding null marks the replied-to message as deleted. A missing key means
        // this is not a reply, and any other type is ignored.
        if (const json::value* ref = field(o, "referenced_message")) {
            if (ref->is_object()) {
                m.referenced_message.emplace(readMessage(ref->get_object(), depth + 1));
            } else if (ref->is_null()) {
                m.referencedMessageDeleted = true;
            }
        }
        // Every object entry becomes a snapshot, even when its message is missing or not an
        // object; snapshot.message then stays empty.
        m.message_snapshots = list(o, "message_snapshots", [depth](const json::object& s) {
            MessageSnapshot snapshot;
            if (const json::value* inner = field(s, "message"); inner != nullptr && inner->is_object()) {
                snapshot.message.emplace(readMessage(inner->get_object(), depth + 1));
            }
            return snapshot;
        });
    }
    return m;
}

// Serves channel reads, a message's mention_channels and thread listings alike. Recipients are
// read with readUser, and non-object entries are skipped.
Channel readChannel(const json::object& o) {
    return Channel{
        .id = requiredText(o, "id"),
        .name = text(o, "name"),
        .type = integer(o, "type"),
        .guild_id = text(o, "guild_id"),
        .parent_id = text(o, "parent_id"),
        .position = integer(o, "position"),
        .topic = text(o, "topic"),
        .nsfw = flag(o, "nsfw"),
        .icon = text(o, "icon"),
        .recipients = list(o, "recipients", readUser),
        .thread_metadata = nested(o, "thread_metadata",
                                  [](const json::object& t) {
                                      return ThreadMetadata{
                                          .archive_timestamp = text(t, "archive_timestamp"),
                                          .last_message_id = text(t, "last_message_id"),
                                      };
                                  }),
        .last_message_id = text(o, "last_message_id"),
    };
}

// Shared by the public parse functions: any value other than an object gives nullopt.
template <typename Reader>
auto ifObject(const json::value& v, Reader read)
    -> std::optional<decltype(read(std::declval<const json::object&>()))> {
    if (!v.is_object()) {
        return std::nullopt;
    }
    return read(v.get_object());
}

}  // namespace

// Reads at depth 1. The json field stays empty here; only parseMessages can keep it.
std::optional<Message> parseMessage(const json::value& json) {
    return ifObject(json, [](const json::object& o) { return readMessage(o, 1); });
}

// A non-array value gives an empty list, and non-object entries are skipped.
std::vector<Message> parseMessages(const json::value& json, bool keepJson) {
    std::vector<Message> out;
    if (!json.is_array()) {
        return out;
    }
    out.reserve(json.get_array().size());
    for (const json::value& entry : json.get_array()) {
        if (entry.is_object()) {
            out.push_back(readMessage(entry.get_object(), 1));
            // serialize writes the entry again from the parsed value. Member order follows the
            // parsed object, but the text is compact, not byte for byte as received.
            if (keepJson) {
                out.back().json = json::serialize(entry);
            }
        }
    }
    return out;
}

std::optional<User> parseUser(const json::value& json) {
    return ifObject(json, readUser);
}

std::optional<Member> parseMember(const json::value& json) {
    return ifObject(json, readMember);
}

// Guild objects are read inline; a missing id becomes empty.
std::optional<Guild> parseGuild(const json::value& json) {
    return ifObject(json, [](const json::object& o) {
        return Guild{.id = requiredText(o, "id"), .name = text(o, "name"), .icon = text(o, "icon")};
    });
}

std::optional<Channel> parseChannel(const json::value& json) {
    return ifObject(json, readChannel);
}

std::optional<Role> parseRole(const json::value& json) {
    return ifObject(json, [](const json::object& o) {
        return Role{
            .id = requiredText(o, "id"),
            .name = text(o, "name"),
            .color = integer(o, "color"),
            .position = integer(o, "position"),
        };
    });
}

// An invite's fields are all optional, ids included, so none default to an empty string. A missing
// guild or channel object leaves that part absent.
std::optional<Invite> parseInvite(const json::value& json) {
    return ifObject(json, [](const json::object& o) {
        return Invite{
            .code = text(o, "code"),
            .guild = nested(o, "guild",
                            [](const json::object& g) {
                                return Invite::Guild{
                                    .id = text(g, "id"), .name = text(g, "name"), .icon = text(g, "icon")};
                            }),
            .channel = nested(o, "channel",
                              [](const json::object& c) {
                                  return Invite::Channel{
                                      .id = text(c, "id"),
                                      .name = text(c, "name"),
                                      .type = integer(c, "type"),
                                      .icon = text(c, "icon"),
                                  };
                              }),
        };
    });
}

// Threads are read with readChannel, so their thread_metadata comes along. has_more is absent
// unless it is a boolean.
std::optional<ThreadListing> parseThreadListing(const json::value& json) {
    return ifObject(json, [](const json::object& o) {
        return ThreadListing{.threads = list(o, "threads", readChannel), .has_more = flag(o, "has_more")};
    });
}

}  // namespace sw::model
