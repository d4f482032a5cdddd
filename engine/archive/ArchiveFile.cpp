#include "engine/archive/ArchiveFile.h"

#include <sqlite3.h>

#include <string>

#include "engine/archive/ArchiveSchema.h"
#include "engine/archive/database/SqliteError.h"
#include "engine/archive/database/Statement.h"
#include "engine/messages/MessageError.h"

namespace sw::archive {

namespace {

messages::Message fileMessage(const char* id, const std::filesystem::path& file) {
    return messages::Message(id, {{"file", file.string()}});
}

// The archive's version, or nothing for a database without an archive's tables.
std::optional<std::int64_t> storedVersion(Database& database) {
    // Looks for the version table first, since querying a missing table would fail instead of
    // giving nothing.
    Statement table(database,
                    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'");
    table.step();
    if (table.integer(0) == 0) {
        // Stepping again runs the count to its end.
        table.step();
        return std::nullopt;
    }
    table.step();
    Statement version(database, "SELECT max(version) FROM schema_version");
    // max over an empty table gives NULL, so a version table without rows also counts as no
    // archive.
    if (!version.step() || version.isNull(0)) {
        return std::nullopt;
    }
    const std::int64_t value = version.integer(0);
    version.step();
    return value;
}

bool isEmpty(Database& database) {
    Statement objects(database, "SELECT count(*) FROM sqlite_master");
    objects.step();
    const bool empty = objects.integer(0) == 0;
    objects.step();
    return empty;
}

void quickCheck(Database& database, const std::filesystem::path& file) {
    Statement check(database, "PRAGMA quick_check");
    std::string verdict;
    while (check.step()) {
        if (verdict.empty()) {
            verdict = check.text(0);
        }
    }
    if (verdict != "ok") {
        throw messages::MessageError(
            messages::Message("archive.damaged", {{"file", file.string()}, {"detail", verdict}}));
    }
}

std::unique_ptr<Database> open(const std::filesystem::path& file, bool forWriting,
                               std::chrono::milliseconds busyTimeout) {
    // With an error code, a path that cannot be checked counts as missing instead of throwing.
    std::error_code missing;
    const bool exists = std::filesystem::exists(file, missing);
    if (!forWriting && !exists) {
        throw messages::MessageError(fileMessage("archive.missing", file));
    }
    // A folder or other non-regular file is refused before SQLite opens it.
    if (exists && !std::filesystem::is_regular_file(file, missing)) {
        throw messages::MessageError(fileMessage("archive.notAnArchive", file));
    }
    try {
        auto database = std::make_unique<Database>(
            file, forWriting ? Database::Mode::Create : Database::Mode::ReadOnly, busyTimeout);
        // SQLite's check reads the whole file: seconds for a large archive. A run that writes pays
        // it once, so as not to add to a damaged file; a read meets any damage where it reads, and
        // SQLite then reports it as such (see raiseArchiveError).
        if (forWriting) {
            quickCheck(*database, file);
        }
        std::optional<std::int64_t> version = storedVersion(*database);
        if (!version) {
            // Only a file with no objects at all, such as one just created for writing, gets a new
            // schema; a read, or a file with other tables, is refused.
            if (!forWriting || !isEmpty(*database)) {
                throw messages::MessageError(fileMessage("archive.notAnArchive", file));
            }
            createArchiveSchema(*database);
            version = ARCHIVE_VERSION;
        }
        // Any version outside 1 to ARCHIVE_VERSION is refused with the same message.
        if (*version > ARCHIVE_VERSION || *version < 1) {
            throw messages::MessageError(messages::Message(
                "archive.newerVersion", {{"file", file.string()}, {"version", std::to_string(*version)}}));
        }
        // A read of an older archive goes on unmigrated.
        if (*version < ARCHIVE_VERSION && forWriting) {
            migrateArchiveSchema(*database, *version);
        }
        if (forWriting) {
            database->execute("PRAGMA synchronous = NORMAL");
            // Pages are copied from the log into the archive every 64 MiB of log rather than every
            // 4 MiB: a page that many commits change in between is copied once.
            database->execute("PRAGMA wal_autocheckpoint = 16384");
        }
        return database;
    } catch (const messages::MessageError&) {
        throw;
    } catch (const std::exception& error) {
        raiseArchiveError(error, file);
    }
}

}  // namespace

std::filesystem::path archiveFileAt(const std::filesystem::path& path) {
    std::error_code error;
    // A missing path is not a directory, so it is returned as named.
    if (std::filesystem::is_directory(path, error)) {
        return path / "archive.sqlite";
    }
    return path;
}

std::unique_ptr<Database> openArchiveForWriting(const std::filesystem::path& file,
                                                std::chrono::milliseconds busyTimeout) {
    return open(file, true, busyTimeout);
}

std::unique_ptr<Database> openArchiveForReading(const std::filesystem::path& file,
                                                std::chrono::milliseconds busyTimeout) {
    return open(file, false, busyTimeout);
}

void raiseArchiveError(const std::exception& error, const std::filesystem::path& file) {
    // Known SQLite codes get their own message; any other code falls through to archive.failed
    // with SQLite's text as detail.
    if (const auto* sqlite = dynamic_cast<const SqliteError*>(&error)) {
        switch (sqlite->code()) {
            case SQLITE_NOTADB:
                throw messages::MessageError(fileMessage("archive.notAnArchive", file));
            case SQLITE_CORRUPT:
                throw messages::MessageError(messages::Message(
                    "archive.damaged", {{"file", file.string()}, {"detail", sqlite->what()}}));
            case SQLITE_BUSY:
            case SQLITE_LOCKED:
                throw messages::MessageError(fileMessage("archive.locked", file));
            case SQLITE_FULL:
                throw messages::MessageError(fileMessage("archive.diskFull", file));
            default:
                break;
        }
    }
    // A MessageError that is already worded is raised again as it is.
    if (const auto* message = dynamic_cast<const messages::MessageError*>(&error)) {
        throw *message;
    }
    throw messages::MessageError(
        messages::Message("archive.failed", {{"file", file.string()}, {"detail", error.what()}}));
}

}  // namespace sw::archive
