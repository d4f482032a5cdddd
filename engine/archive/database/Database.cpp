/*
 * Wraps one SQLite connection: the constructor opens the file in the asked mode, turns off
 * extended result codes and sets the busy wait, while execute and check turn any failing result
 * into SqliteError, which Statement and Transaction both rely on.
 */
#include "engine/archive/database/Database.h"

#include <sqlite3.h>

#include <string>

#include "engine/archive/database/SqliteError.h"

namespace sw::archive {

Database::Database(const std::filesystem::path& file, Mode mode, std::chrono::milliseconds busyTimeout) {
    int flags = SQLITE_OPEN_NOMUTEX;
    switch (mode) {
        case Mode::ReadOnly:
            flags |= SQLITE_OPEN_READONLY;
            break;
        case Mode::ReadWrite:
            flags |= SQLITE_OPEN_READWRITE;
            break;
        case Mode::Create:
            flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
            break;
    }
    // Even when opening fails SQLite may hand back a handle; its message is fuller than the bare
    // code's text, and it must still be closed.
    const int opened = sqlite3_open_v2(file.c_str(), &db_, flags, nullptr);
    if (opened != SQLITE_OK) {
        const std::string description = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(opened);
        sqlite3_close(db_);
        db_ = nullptr;
        throw SqliteError(opened & 0xff, description);
    }
    // With extended codes off, results compare equal to the primary codes that check and
    // SqliteError use.
    sqlite3_extended_result_codes(db_, 0);
    sqlite3_busy_timeout(db_, static_cast<int>(busyTimeout.count()));
}

Database::~Database() {
    sqlite3_close(db_);
}

void Database::execute(std::string_view sql) {
    check(sqlite3_exec(db_, std::string(sql).c_str(), nullptr, nullptr, nullptr));
}

void Database::check(int result) const {
    if (result != SQLITE_OK && result != SQLITE_ROW && result != SQLITE_DONE) {
        throw SqliteError(result & 0xff, sqlite3_errmsg(db_));
    }
}

}  // namespace sw::archive
