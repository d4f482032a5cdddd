#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/archive/database/Database.h"

struct sqlite3_stmt;

namespace sw::archive {

// A prepared statement. Values reach SQL only as bound parameters (numbered from 1), never as text
// spliced into it. After the last row (step answers false) the statement can be bound and run again.
class Statement {
  public:
    Statement(Database& database, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, std::string_view text);
    Statement& bind(int index, const char* text) { return bind(index, std::string_view(text)); }
    Statement& bindNull(int index);
    template <typename Value>
    Statement& bind(int index, const std::optional<Value>& value) {
        return value ? bind(index, *value) : bindNull(index);
    }

    // Moves to the next row: true when there is one, false when the statement is done (it is then
    // reset for the next run).
    bool step();
    // Runs a statement that answers no rows.
    void run();
    // Runs a query and answers whether it found a row; the statement is then reset for the next run.
    bool hasRow();

    // Columns of the current row, numbered from 0.
    bool isNull(int column) const;
    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::optional<std::string> optionalText(int column) const;

  private:
    Database& database_;
    sqlite3_stmt* statement_ = nullptr;
};

}  // namespace sw::archive
