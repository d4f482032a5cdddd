#pragma once

#include <stdexcept>
#include <string>

namespace sw::archive {

// A failure reported by SQLite: its result code (SQLITE_BUSY, SQLITE_FULL, SQLITE_CORRUPT …, the
// primary code without extended bits) and its own description.
class SqliteError : public std::runtime_error {
  public:
    SqliteError(int code, const std::string& description) : std::runtime_error(description), code_(code) {}

    int code() const { return code_; }

  private:
    int code_;
};

}  // namespace sw::archive
