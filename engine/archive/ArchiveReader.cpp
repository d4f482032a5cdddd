/*
 * Reads channels, stored objects and pages of messages from an archive opened for reading. The
 * constructor opens the file and prepares its queries once in Statements. Each read locks the one
 * mutex, steps its prepared statement to the end, and sends any exception through
 * raiseArchiveError, so callers see a MessageError.
 */
#include "engine/archive/ArchiveReader.h"

#include <algorithm>
#include <limits>

#include "engine/archive/ArchiveFile.h"
#include "engine/archive/database/Statement.h"

namespace sw::archive {

namespace {

// The largest message id a row key can hold, kept unsigned so it compares directly with a cursor.
constexpr std::uint64_t LARGEST_KEY = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

bool hasTable(Database& database, std::string_view name) {
    Statement table(database, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?");
    table.bind(1, name);
    table.step();
    const bool found = table.integer(0) > 0;
    table.step();
    return found;
}

std::optional<std::int64_t> optionalInteger(const Statement& row, int column) {
    return row.isNull(column) ? std::nullopt : std::optional(row.integer(column));
}

}  // namespace

// Prepared statements shared by all reads; the reader's mutex keeps two threads from stepping the
// same one at once.
class ArchiveReader::Statements {
  public:
    explicit Statements(Database& db)
        : channels(db,
                   "SELECT c.id, c.guild_id, coalesce(g.name, ''), c.parent_id, c.type, c.name, "
                   "c.category_name, c.position, c.topic FROM channels c LEFT JOIN guilds g ON g.id = "
                   "c.guild_id ORDER BY c.guild_id, c.parent_id, c.position, c.id"),
          newer(db, "SELECT json FROM messages WHERE channel_id = ? AND id > ? ORDER BY id ASC LIMIT ?"),
          older(db, "SELECT json FROM messages WHERE channel_id = ? AND id < ? ORDER BY id DESC LIMIT ?") {
        // An archive of the first version holds no objects until a run writes to it.
        if (hasTable(db, "objects")) {
            // Without the table, object stays null and every object lookup answers nothing.
            object = std::make_unique<Statement>(db, "SELECT json FROM objects WHERE kind = ? AND key = ?");
        }
    }

    Statement channels, newer, older;
    std::unique_ptr<Statement> object;
};

// Opening failures already arrive as MessageError; only preparing the statements is mapped here.
ArchiveReader::ArchiveReader(const std::filesystem::path& file)
    : file_(file), database_(openArchiveForReading(file)) {
    try {
        statements_ = std::make_unique<Statements>(*database_);
    } catch (const std::exception& error) {
        raiseArchiveError(error, file_);
    }
}

ArchiveReader::~ArchiveReader() = default;

std::vector<ArchivedChannelRow> ArchiveReader::channels() {
    std::lock_guard lock(mutex_);
    try {
        Statement& row = statements_->channels;
        std::vector<ArchivedChannelRow> channels;
        while (row.step()) {
            channels.push_back({row.text(0), row.text(1), row.text(2), row.optionalText(3),
                                optionalInteger(row, 4), row.text(5), row.optionalText(6),
                                optionalInteger(row, 7), row.optionalText(8)});
        }
        return channels;
    } catch (const std::exception& error) {
        raiseArchiveError(error, file_);
    }
}

std::optional<std::string> ArchiveReader::object(std::string_view kind, std::string_view key) {
    std::lock_guard lock(mutex_);
    if (!statements_->object) {
        return std::nullopt;
    }
    try {
        Statement& row = statements_->object->bind(1, kind).bind(2, key);
        std::optional<std::string> json;
        // Kind and key form the table's primary key, so at most one row matches; the loop still
        // runs the statement to its end.
        while (row.step()) {
            json = row.text(0);
        }
        return json;
    } catch (const std::exception& error) {
        raiseArchiveError(error, file_);
    }
}

std::vector<std::string> ArchiveReader::messagePage(std::string_view channelId, std::uint64_t cursor,
                                                    bool newer, int limit) {
    // Message ids are the rows' integer keys: a cursor beyond the largest key has nothing newer
    // and everything older.
    if (newer && cursor >= LARGEST_KEY) {
        return {};
    }
    // For example, a cursor of 2^64 − 1 asking for older messages is clamped to the largest key,
    // so every stored id below it qualifies.
    const auto key = static_cast<std::int64_t>(std::min(cursor, LARGEST_KEY));
    std::lock_guard lock(mutex_);
    try {
        Statement& row = (newer ? statements_->newer : statements_->older)
                             .bind(1, channelId)
                             .bind(2, key)
                             .bind(3, std::int64_t{limit});
        std::vector<std::string> page;
        while (row.step()) {
            page.push_back(row.text(0));
        }
        // The newer query takes the limit ids nearest above the cursor in ascending order, and
        // reversing makes both directions newest first. With ids 1 to 10, cursor 5 and limit 3,
        // newer gives 8, 7, 6 and older gives 4, 3, 2.
        if (newer) {
            std::reverse(page.begin(), page.end());
        }
        return page;
    } catch (const std::exception& error) {
        raiseArchiveError(error, file_);
    }
}

}  // namespace sw::archive
