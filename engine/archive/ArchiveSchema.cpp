#include "engine/archive/ArchiveSchema.h"

#include <array>
#include <string_view>

#include "engine/archive/database/Statement.h"
#include "engine/archive/database/Transaction.h"

namespace sw::archive {

namespace {

// Ids of Discord objects are kept as text, as Discord writes them, except a message's id, which
// is the integer key of its row (and of its full-text entry) so that messages sort by it.
constexpr std::string_view SCHEMA = R"sql(
CREATE TABLE schema_version (version INTEGER NOT NULL);
CREATE TABLE guilds (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  icon_url TEXT
);
CREATE TABLE channels (
  id TEXT PRIMARY KEY,
  guild_id TEXT NOT NULL,
  parent_id TEXT,
  type INTEGER,
  name TEXT NOT NULL,
  category_name TEXT,
  position INTEGER,
  topic TEXT
);
CREATE TABLE users (
  id TEXT PRIMARY KEY,
  username TEXT,
  global_name TEXT,
  discriminator TEXT,
  avatar TEXT,
  bot INTEGER
);
CREATE TABLE roles (
  guild_id TEXT NOT NULL,
  id TEXT NOT NULL,
  name TEXT,
  color INTEGER,
  position INTEGER,
  PRIMARY KEY (guild_id, id)
);
CREATE TABLE members (
  guild_id TEXT NOT NULL,
  user_id TEXT NOT NULL,
  nick TEXT,
  avatar TEXT,
  roles TEXT NOT NULL,
  PRIMARY KEY (guild_id, user_id)
);
CREATE TABLE messages (
  id INTEGER PRIMARY KEY,
  channel_id TEXT NOT NULL,
  author_id TEXT,
  type INTEGER NOT NULL,
  timestamp TEXT NOT NULL,
  edited_timestamp TEXT,
  pinned INTEGER NOT NULL,
  content TEXT NOT NULL,
  reply_to TEXT,
  json TEXT NOT NULL
);
CREATE INDEX messages_by_channel ON messages (channel_id, id);
CREATE TABLE attachments (
  message_id INTEGER NOT NULL,
  position INTEGER NOT NULL,
  id TEXT NOT NULL,
  filename TEXT,
  content_type TEXT,
  size INTEGER,
  url TEXT,
  local_path TEXT,
  PRIMARY KEY (message_id, position)
);
CREATE TABLE embeds (
  message_id INTEGER NOT NULL,
  position INTEGER NOT NULL,
  type TEXT,
  title TEXT,
  description TEXT,
  url TEXT,
  author_name TEXT,
  footer_text TEXT,
  PRIMARY KEY (message_id, position)
);
CREATE TABLE reactions (
  message_id INTEGER NOT NULL,
  position INTEGER NOT NULL,
  emoji_id TEXT,
  emoji_name TEXT,
  count INTEGER,
  PRIMARY KEY (message_id, position)
);
CREATE TABLE reaction_users (
  message_id INTEGER NOT NULL,
  position INTEGER NOT NULL,
  user_id TEXT NOT NULL,
  burst INTEGER NOT NULL,
  PRIMARY KEY (message_id, position, user_id, burst)
);
CREATE TABLE polls (
  message_id INTEGER PRIMARY KEY,
  question TEXT,
  expiry TEXT,
  allow_multiselect INTEGER
);
CREATE TABLE poll_answers (
  message_id INTEGER NOT NULL,
  answer_id INTEGER NOT NULL,
  text TEXT,
  votes INTEGER,
  PRIMARY KEY (message_id, answer_id)
);
CREATE TABLE stickers (
  message_id INTEGER NOT NULL,
  position INTEGER NOT NULL,
  id TEXT NOT NULL,
  name TEXT,
  format_type INTEGER,
  PRIMARY KEY (message_id, position)
);
CREATE TABLE objects (
  kind TEXT NOT NULL,
  key TEXT NOT NULL,
  json TEXT NOT NULL,
  PRIMARY KEY (kind, key)
);
CREATE VIRTUAL TABLE message_search USING fts5(
  content, embeds, attachments, poll, author,
  tokenize = 'trigram'
);
-- Every page that is written adds a segment to the full-text index. Merging them sixteen at a time
-- instead of four rewrites the index less often while it grows; a search reads a few more segments.
INSERT INTO message_search (message_search, rank) VALUES ('automerge', 16);
)sql";

// The steps from each version to the next: MIGRATIONS[v - 1] turns version v into v + 1.
constexpr std::array<std::string_view, ARCHIVE_VERSION - 1> MIGRATIONS = {
    // 2: the records an export reads besides the messages, so that an export from the archive
    // reads them too.
    R"sql(
CREATE TABLE objects (
  kind TEXT NOT NULL,
  key TEXT NOT NULL,
  json TEXT NOT NULL,
  PRIMARY KEY (kind, key)
);
)sql",
};

void setVersion(Database& database) {
    Statement(database, "UPDATE schema_version SET version = ?").bind(1, ARCHIVE_VERSION).run();
}

}  // namespace

void createArchiveSchema(Database& database) {
    // Readers go on while a run writes, and a commit needs no wait for the disk: a killed run
    // still leaves every committed page (the write-ahead log keeps them in order).
    database.execute("PRAGMA journal_mode = WAL");
    Transaction transaction(database);
    database.execute(SCHEMA);
    Statement(database, "INSERT INTO schema_version (version) VALUES (?)").bind(1, ARCHIVE_VERSION).run();
    transaction.commit();
}

void migrateArchiveSchema(Database& database, std::int64_t from) {
    Transaction transaction(database);
    for (std::int64_t version = from; version < ARCHIVE_VERSION; ++version) {
        database.execute(MIGRATIONS[static_cast<std::size_t>(version - 1)]);
    }
    setVersion(database);
    transaction.commit();
}

}  // namespace sw::archive
