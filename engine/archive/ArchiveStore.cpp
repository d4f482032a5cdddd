/*
 * Writes guilds, channels, message pages and loose objects into the archive's tables through
 * statements that are prepared once per store. Each public call runs under one mutex and inside
 * one transaction, which commits only after every row is written. A page is written in two passes
 * over its messages, sorted by key. The first pass deletes the rows that hang off an earlier copy
 * of each message and then writes the message and its rows again; the second pass rewrites the
 * full-text rows. A per-store cache of the last written user and member values lets repeated
 * authors skip their rows, and the cache is cleared whenever a page fails.
 */
#include "engine/archive/ArchiveStore.h"

#include <algorithm>
#include <boost/json.hpp>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/archive/ArchiveFile.h"
#include "engine/archive/database/Statement.h"
#include "engine/archive/database/Transaction.h"
#include "engine/model/Snowflake.h"

namespace sw::archive {

namespace {

// A message id as the integer key of its row. Ids past 2^63 (the year 2084) wrap to negative
// keys; they stay unique.
std::int64_t messageKey(const std::string& id) {
    // An id for which snowflakeValue gives nothing becomes key 0. The cast keeps all 64 bits, so
    // newestMessageId can turn a key back into the same decimal id.
    return static_cast<std::int64_t>(model::snowflakeValue(id).value_or(0));
}

std::optional<std::int64_t> flag(const std::optional<bool>& value) {
    // A present bool becomes 1 or 0 and an absent one stays null, so the column can tell false
    // from unknown.
    return value ? std::optional<std::int64_t>(*value ? 1 : 0) : std::nullopt;
}

// Joins the texts that are present, one per line.
class Lines {
  public:
    // Empty and missing texts add nothing, so no blank line appears: adding "a", "", nothing and
    // "b" gives "a\nb".
    Lines& add(const std::optional<std::string>& text) {
        if (text && !text->empty()) {
            if (!text_.empty()) {
                text_ += '\n';
            }
            text_ += *text;
        }
        return *this;
    }
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

// Each embed adds, in this order, its title, its author's name, its description, every field's
// name and value, and its footer, as searchable text for the message's full-text row.
std::string embedText(const model::Message& message) {
    Lines lines;
    for (const model::Embed& embed : message.embeds) {
        lines.add(embed.title).add(embed.author ? embed.author->name : std::nullopt).add(embed.description);
        for (const model::EmbedField& field : embed.fields) {
            lines.add(field.name).add(field.value);
        }
        lines.add(embed.footer ? embed.footer->text : std::nullopt);
    }
    return lines.text();
}

// Only the filenames are searchable, one per line.
std::string attachmentText(const model::Message& message) {
    Lines lines;
    for (const model::Attachment& attachment : message.attachments) {
        lines.add(attachment.filename);
    }
    return lines.text();
}

std::optional<std::string> questionText(const model::Poll& poll) {
    return poll.question ? poll.question->text : std::nullopt;
}

// The question comes first, then each answer's text; a message without a poll gives an empty text.
std::string pollText(const model::Message& message) {
    Lines lines;
    if (message.poll) {
        lines.add(questionText(*message.poll));
        for (const model::PollAnswer& answer : message.poll->answers) {
            lines.add(answer.poll_media ? answer.poll_media->text : std::nullopt);
        }
    }
    return lines.text();
}

// The username and global name come from the message's author, and the nickname comes from the
// member data when the page carried it.
std::string authorText(const ArchivedMessage& archived) {
    Lines lines;
    if (const std::optional<model::User>& author = archived.message.author) {
        lines.add(author->username).add(author->global_name);
    }
    if (archived.authorMember) {
        lines.add(archived.authorMember->nick);
    }
    return lines.text();
}

// A row's values as one text, each told apart from the next and a missing one from an empty one.
class RowValues {
  public:
    // A present value is written with its length first, and a missing one as '-'. Adding "ab",
    // nothing and "" gives "2:ab-0:", so rows that differ in any value give different texts.
    RowValues& add(const std::optional<std::string>& value) {
        if (value) {
            text_ += std::to_string(value->size());
            text_ += ':';
            text_ += *value;
        } else {
            text_ += '-';
        }
        return *this;
    }
    RowValues& add(const std::optional<std::int64_t>& value) {
        // A number goes in as its decimal text, so 42 becomes "2:42".
        return add(value ? std::optional(std::to_string(*value)) : std::nullopt);
    }
    // The count comes first, so a list cannot run into the next value: {"a", "bc"} adds "1:2",
    // then "1:a" and "2:bc", giving "1:21:a2:bc".
    RowValues& add(const std::vector<std::string>& values) {
        add(std::to_string(values.size()));
        for (const std::string& value : values) {
            add(value);
        }
        return *this;
    }
    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

// What was last written into the rows that message after message writes again (authors, their
// members, mentioned users), so that a row whose values did not change is not written again.
class WrittenRows {
  public:
    // True when `values` are not what was last written for `key`; they are then remembered.
    bool changes(const std::string& key, std::string values) {
        // try_emplace stores a copy only for a new key, and a new key always counts as a change.
        // For a known key, the stored text is compared and replaced only when it differs.
        const auto [row, added] = rows_.try_emplace(key, values);
        if (!added && row->second == values) {
            return false;
        }
        row->second = std::move(values);
        return true;
    }
    // After a rollback, what was written may not be there.
    void forget() { rows_.clear(); }

  private:
    std::unordered_map<std::string, std::string> rows_;
};

// The page's messages by key, ascending: the full-text index takes rows in that order without
// starting a new segment for each one that comes before the last.
std::vector<std::pair<std::int64_t, const ArchivedMessage*>> inKeyOrder(
    const std::vector<ArchivedMessage>& messages) {
    std::vector<std::pair<std::int64_t, const ArchivedMessage*>> ordered;
    ordered.reserve(messages.size());
    for (const ArchivedMessage& message : messages) {
        ordered.emplace_back(messageKey(message.message.id), &message);
    }
    // stable_sort keeps two copies of one message in their page order, so the later copy is
    // written second and its rows replace the earlier copy's (see writePage).
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto& left, const auto& right) { return left.first < right.first; });
    return ordered;
}

// Roles are stored as a JSON array of strings, e.g. ["1","2"]; a member without roles gets "[]".
std::string roleList(const std::vector<std::string>& roles) {
    boost::json::array list;
    for (const std::string& role : roles) {
        list.emplace_back(role);
    }
    return boost::json::serialize(list);
}

// The local file of a remote address, when the media were stored.
std::optional<std::string> storedPath(const model::Message& message, const std::optional<std::string>& url) {
    // Without an address there is nothing to look up, and the column stays null.
    if (!url) {
        return std::nullopt;
    }
    const auto found = message.assets.find(*url);
    // An entry that is empty or equal to the address itself means no local copy was stored, so the
    // column stays null.
    if (found == message.assets.end() || found->second.empty() || found->second == *url) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace

// The statements a write uses, prepared once for the archive.
class ArchiveStore::Statements {
  public:
    // Every statement is prepared here, when the store is built. A statement the database refuses
    // therefore fails in ArchiveStore's constructor, which reports it as an archive error for the
    // file.
    explicit Statements(Database& db)
        : guild(db, "INSERT OR REPLACE INTO guilds (id, name, icon_url) VALUES (?, ?, ?)"),
          role(db,
               "INSERT OR REPLACE INTO roles (guild_id, id, name, color, position) VALUES (?, ?, ?, ?, ?)"),
          channel(db,
                  "INSERT OR REPLACE INTO channels (id, guild_id, parent_id, type, name, category_name, "
                  "position, "
                  "topic) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
          user(db,
               "INSERT OR REPLACE INTO users (id, username, global_name, discriminator, avatar, bot) "
               "VALUES (?, ?, ?, ?, ?, ?)"),
          member(db,
                 "INSERT OR REPLACE INTO members (guild_id, user_id, nick, avatar, roles) "
                 "VALUES (?, ?, ?, ?, ?)"),
          message(db,
                  "INSERT OR REPLACE INTO messages (id, channel_id, author_id, type, timestamp, "
                  "edited_timestamp, pinned, content, reply_to, json) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
          attachment(db,
                     "INSERT INTO attachments (message_id, position, id, filename, content_type, size, url, "
                     "local_path) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
          embed(db,
                "INSERT INTO embeds (message_id, position, type, title, description, url, author_name, "
                "footer_text) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
          reaction(db,
                   "INSERT INTO reactions (message_id, position, emoji_id, emoji_name, count) "
                   "VALUES (?, ?, ?, ?, ?)"),
          reactionUser(db,
                       "INSERT OR IGNORE INTO reaction_users (message_id, position, user_id, burst) "
                       "VALUES (?, ?, ?, ?)"),
          poll(db, "INSERT INTO polls (message_id, question, expiry, allow_multiselect) VALUES (?, ?, ?, ?)"),
          pollAnswer(
              db,
              "INSERT OR REPLACE INTO poll_answers (message_id, answer_id, text, votes) VALUES (?, ?, ?, ?)"),
          newest(db, "SELECT max(id) FROM messages WHERE channel_id = ?"),
          stored(db, "SELECT 1 FROM messages WHERE id = ?"),
          sticker(
              db,
              "INSERT INTO stickers (message_id, position, id, name, format_type) VALUES (?, ?, ?, ?, ?)"),
          search(db,
                 "INSERT INTO message_search (rowid, content, embeds, attachments, poll, author) "
                 "VALUES (?, ?, ?, ?, ?, ?)"),
          forgetSearch(db, "DELETE FROM message_search WHERE rowid = ?"),
          object(db, "INSERT OR REPLACE INTO objects (kind, key, json) VALUES (?, ?, ?)") {
        // These seven tables take plain inserts with positions counted from 0. A message written
        // again must first lose its old rows in each of them, or the old rows would stay beside,
        // or clash with, the new ones.
        for (const char* table :
             {"attachments", "embeds", "reactions", "reaction_users", "polls", "poll_answers", "stickers"}) {
            forget.push_back(std::make_unique<Statement>(
                db, std::string("DELETE FROM ") + table + " WHERE message_id = ?"));
        }
    }

    // newest reads max(id), which returns one row even for a channel without messages (null then);
    // stored only tests whether a message row with that key exists.
    Statement guild, role, channel, user, member, message, attachment, embed, reaction, reactionUser, poll,
        pollAnswer, newest, stored, sticker, search, forgetSearch, object;
    std::vector<std::unique_ptr<Statement>> forget;  // the rows that hang off a message, by its key
    // The cache lives as long as the prepared statements, so it spans every page written through
    // this store.
    WrittenRows written;
};

ArchiveStore::ArchiveStore(const std::filesystem::path& file, std::chrono::milliseconds busyTimeout)
    : file_(file), database_(openArchiveForWriting(file, busyTimeout)) {
    try {
        // A failure to prepare is reported with the file name, like any failed write.
        statements_ = std::make_unique<Statements>(*database_);
    } catch (const std::exception& error) {
        raiseArchiveError(error, file_);
    }
}

ArchiveStore::~ArchiveStore() = default;

void ArchiveStore::writeChannel(const ArchivedGuild& guild, const ArchivedChannel& channel) {
    // The lock is held for the whole transaction, so calls from different threads use the one
    // connection and its statements one at a time.
    std::lock_guard lock(mutex_);
    try {
        Transaction transaction(*database_);
        Statements& s = *statements_;
        // The guild row comes first, then every role, then the channel. All three statements
        // replace the row of the same key, so writing a channel again also refreshes the guild's
        // name, icon and roles.
        s.guild.bind(1, guild.id).bind(2, guild.name).bind(3, guild.iconUrl).run();
        for (const model::Role& role : guild.roles) {
            s.role.bind(1, guild.id)
                .bind(2, role.id)
                .bind(3, role.name)
                .bind(4, role.color)
                .bind(5, role.position)
                .run();
        }
        s.channel.bind(1, channel.id)
            .bind(2, channel.guildId)
            .bind(3, channel.parentId)
            .bind(4, channel.type)
            .bind(5, channel.name)
            .bind(6, channel.categoryName)
            .bind(7, channel.position)
            .bind(8, channel.topic)
            .run();
        // Nothing is committed unless the guild, every role and the channel were all written.
        transaction.commit();
    } catch (const std::exception& error) {
        raiseArchiveError(error, file_);
    }
}

void ArchiveStore::writePage(const std::vector<ArchivedMessage>& messages) {
    // An empty page returns before it takes the lock or opens a transaction.
    if (messages.empty()) {
        return;
    }
    std::lock_guard lock(mutex_);
    try {
        Transaction transaction(*database_);
        Statements& s = *statements_;
        // A user row is written only when its five values differ from what this store last wrote
        // for that id. An author who wrote every message of a page therefore costs one write.
        const auto writeUser = [&s](const model::User& user) {
            if (!s.written.changes("user " + user.id, RowValues()
                                                          .add(user.username)
                                                          .add(user.global_name)
                                                          .add(user.discriminator)
                                                          .add(user.avatar)
                                                          .add(flag(user.bot))
                                                          .text())) {
                return;
            }
            s.user.bind(1, user.id)
                .bind(2, user.username)
                .bind(3, user.global_name)
                .bind(4, user.discriminator)
                .bind(5, user.avatar)
                .bind(6, flag(user.bot))
                .run();
        };
        // Both passes handle the messages in ascending key order.
        const std::vector<std::pair<std::int64_t, const ArchivedMessage*>> ordered = inKeyOrder(messages);
        std::vector<bool> storedBefore;
        for (const auto& [key, archived] : ordered) {
            const model::Message& m = archived->message;
            // Whether the key existed before this message is kept for the second pass. A copy
            // written earlier in this same page counts as stored too, so its rows and its
            // full-text row are deleted as well, and the later copy wins.
            storedBefore.push_back(s.stored.bind(1, key).hasRow());
            if (storedBefore.back()) {
                // The dependent rows are deleted before any insert, because the inserts below
                // start their positions again from 0.
                for (const std::unique_ptr<Statement>& forget : s.forget) {
                    forget->bind(1, key).run();
                }
            }
            if (m.author) {
                writeUser(*m.author);
                const model::Member* member = archived->authorMember ? &*archived->authorMember : nullptr;
                // A member row needs both an author and member data. Its cache key joins the guild
                // and user ids, so the same user in two guilds keeps two entries; the roles list
                // goes into the cached values with its count first.
                if (member != nullptr &&
                    s.written.changes(
                        "member " + archived->guildId + " " + m.author->id,
                        RowValues().add(member->nick).add(member->avatar).add(member->roles).text())) {
                    s.member.bind(1, archived->guildId)
                        .bind(2, m.author->id)
                        .bind(3, member->nick)
                        .bind(4, member->avatar)
                        .bind(5, roleList(member->roles))
                        .run();
                }
            }
            // Mentioned users get user rows through the same cache, but no member rows.
            for (const model::UserMention& mentioned : m.mentions) {
                writeUser(mentioned);
            }
            // The message row replaces any older row with this key. A missing author binds null, a
            // missing pinned flag binds 0 and missing content binds empty text.
            s.message.bind(1, key)
                .bind(2, archived->channelId)
                .bind(3, m.author ? std::optional(m.author->id) : std::nullopt)
                .bind(4, m.type)
                .bind(5, m.timestamp)
                .bind(6, m.edited_timestamp)
                .bind(7, std::int64_t{m.pinned.value_or(false) ? 1 : 0})
                .bind(8, m.content.value_or(""))
                .bind(9, m.message_reference ? m.message_reference->message_id : std::nullopt)
                .bind(10, archived->json)
                .run();
            // Positions restart at 0 for each kind of child row and keep the order the message
            // gave those rows.
            std::int64_t position = 0;
            for (const model::Attachment& a : m.attachments) {
                s.attachment.bind(1, key)
                    .bind(2, position++)
                    .bind(3, a.id)
                    .bind(4, a.filename)
                    .bind(5, a.content_type)
                    .bind(6, a.size)
                    .bind(7, a.url)
                    .bind(8, storedPath(m, a.url))
                    .run();
            }
            position = 0;
            for (const model::Embed& e : m.embeds) {
                s.embed.bind(1, key)
                    .bind(2, position++)
                    .bind(3, e.type)
                    .bind(4, e.title)
                    .bind(5, e.description)
                    .bind(6, e.url)
                    .bind(7, e.author ? e.author->name : std::nullopt)
                    .bind(8, e.footer ? e.footer->text : std::nullopt)
                    .run();
            }
            position = 0;
            for (const model::Reaction& r : m.reactions) {
                s.reaction.bind(1, key)
                    .bind(2, position)
                    .bind(3, r.emoji.id)
                    .bind(4, r.emoji.name)
                    .bind(5, r.count)
                    .run();
                if (r.users) {
                    for (const model::ReactionUser& user : *r.users) {
                        // INSERT OR IGNORE skips a user row that the table refuses, instead of
                        // failing the whole page.
                        s.reactionUser.bind(1, key)
                            .bind(2, position)
                            .bind(3, user.id)
                            .bind(4, std::int64_t{user.isBurst ? 1 : 0})
                            .run();
                    }
                }
                // The position advances only after the reaction's users are written, so a reaction
                // and its users share one position: the second reaction and all of its users use
                // 1.
                ++position;
            }
            if (m.poll) {
                s.poll.bind(1, key)
                    .bind(2, questionText(*m.poll))
                    .bind(3, m.poll->expiry)
                    .bind(4, flag(m.poll->allow_multiselect))
                    .run();
                for (const model::PollAnswer& answer : m.poll->answers) {
                    std::optional<std::int64_t> votes;
                    // Votes come from the poll's results, matched by answer id. An answer without
                    // an id never matches, the last matching count wins, and with no results or no
                    // match the votes column stays null.
                    if (m.poll->results) {
                        for (const model::PollAnswerCount& count : m.poll->results->answer_counts) {
                            if (count.id && count.id == answer.answer_id) {
                                votes = count.count;
                            }
                        }
                    }
                    // An answer without an id is stored as answer 0.
                    s.pollAnswer.bind(1, key)
                        .bind(2, answer.answer_id.value_or(0))
                        .bind(3, answer.poll_media ? answer.poll_media->text : std::nullopt)
                        .bind(4, votes)
                        .run();
                }
            }
            position = 0;
            for (const model::StickerItem& sticker : m.sticker_items) {
                s.sticker.bind(1, key)
                    .bind(2, position++)
                    .bind(3, sticker.id)
                    .bind(4, sticker.name)
                    .bind(5, sticker.format_type)
                    .run();
            }
        }
        // The full-text rows come last. A statement that might have to be undone on its own opens a
        // savepoint, and at each one the full-text index writes what it holds as a new segment,
        // which later merges read and write again: written together, the page is one segment.
        for (std::size_t index = 0; index < ordered.size(); ++index) {
            const auto& [key, archived] = ordered[index];
            const model::Message& m = archived->message;
            // The old full-text row is deleted only where a message row existed before this
            // message's first pass, so that the rowid is free for the insert that follows.
            if (storedBefore[index]) {
                s.forgetSearch.bind(1, key).run();
            }
            // The searchable columns are the content (empty when missing), the embed, attachment
            // and poll texts, and the author's names, each built by the helpers above.
            s.search.bind(1, key)
                .bind(2, m.content.value_or(""))
                .bind(3, embedText(m))
                .bind(4, attachmentText(m))
                .bind(5, pollText(m))
                .bind(6, authorText(*archived))
                .run();
        }
        transaction.commit();
    } catch (const std::exception& error) {
        // After a failure, the transaction's writes are not kept, but the cache may still list
        // rows that were never stored. Clearing it makes the next page write every user and member
        // again.
        statements_->written.forget();
        raiseArchiveError(error, file_);
    }
}

void ArchiveStore::writeObjects(const std::vector<ArchivedObject>& objects) {
    // An empty list returns before it takes the lock or opens a transaction.
    if (objects.empty()) {
        return;
    }
    std::lock_guard lock(mutex_);
    try {
        Transaction transaction(*database_);
        for (const ArchivedObject& object : objects) {
            // Each object replaces the row with its kind and key; the whole list is committed
            // together.
            statements_->object.bind(1, object.kind).bind(2, object.key).bind(3, object.json).run();
        }
        transaction.commit();
    } catch (const std::exception& error) {
        raiseArchiveError(error, file_);
    }
}

std::optional<std::string> ArchiveStore::newestMessageId(const std::string& channelId) {
    std::lock_guard lock(mutex_);
    try {
        Statement& newest = statements_->newest;
        newest.bind(1, channelId);
        std::optional<std::string> id;
        // max(id) returns one row, which is null when the channel holds no messages. Stepping
        // until the end finishes the statement before it is bound again.
        while (newest.step()) {
            if (!newest.isNull(0)) {
                // Casting back to unsigned undoes messageKey's wrap: key -1 becomes
                // "18446744073709551615".
                id = std::to_string(static_cast<std::uint64_t>(newest.integer(0)));
            }
        }
        return id;
    } catch (const std::exception& error) {
        raiseArchiveError(error, file_);
    }
}

}  // namespace sw::archive
