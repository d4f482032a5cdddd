#pragma once

#include <chrono>
#include <filesystem>
#include <string_view>

struct sqlite3;

namespace sw::archive {

// One connection to an SQLite database file, closed when the object goes. Every failure raises
// SqliteError. A connection is used by one thread at a time.
class Database {
  public:
    enum class Mode { ReadOnly, ReadWrite, Create };

    // Waits at most `busyTimeout` for another connection's write lock before a statement fails
    // with SQLITE_BUSY.
    Database(const std::filesystem::path& file, Mode mode, std::chrono::milliseconds busyTimeout);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs statements that take no parameters: the schema's own fixed text, never outside input.
    void execute(std::string_view sql);

    sqlite3* handle() const { return db_; }

    // Raises SqliteError for a result code that is not success.
    void check(int result) const;

  private:
    sqlite3* db_ = nullptr;
};

}  // namespace sw::archive
