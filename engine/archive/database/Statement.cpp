/*
 * Each Statement prepares its SQL once on a Database and reports failures of preparing, binding
 * and stepping through that Database's check; step resets the statement when it ends, so the same
 * object can be bound and run again.
 */
#include "engine/archive/database/Statement.h"

#include <sqlite3.h>

namespace sw::archive {

Statement::Statement(Database& database, std::string_view sql) : database_(database) {
    database_.check(sqlite3_prepare_v2(database_.handle(), sql.data(), static_cast<int>(sql.size()),
                                       &statement_, nullptr));
}

Statement::~Statement() {
    sqlite3_finalize(statement_);
}

Statement& Statement::bind(int index, std::int64_t value) {
    database_.check(sqlite3_bind_int64(statement_, index, value));
    return *this;
}

Statement& Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the viewed string may go away before the
    // statement runs.
    database_.check(
        sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Statement& Statement::bindNull(int index) {
    database_.check(sqlite3_bind_null(statement_, index));
    return *this;
}

bool Statement::step() {
    const int result = sqlite3_step(statement_);
    if (result == SQLITE_ROW) {
        return true;
    }
    // Resetting on done or on error, before check may throw, readies the statement for new
    // bindings.
    sqlite3_reset(statement_);
    database_.check(result);
    return false;
}

void Statement::run() {
    while (step()) {
    }
}

bool Statement::hasRow() {
    const bool found = step();
    if (found) {
        sqlite3_reset(statement_);
    }
    return found;
}

bool Statement::isNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

std::string Statement::text(int column) const {
    // The text is fetched before its size so the byte count matches the converted text; a NULL
    // column yields an empty string.
    const unsigned char* value = sqlite3_column_text(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return value == nullptr ? std::string() : std::string(reinterpret_cast<const char*>(value), size);
}

std::optional<std::string> Statement::optionalText(int column) const {
    if (isNull(column)) {
        return std::nullopt;
    }
    return text(column);
}

}  // namespace sw::archive
