/*
 * Starts a write transaction on construction and commits only when commit() succeeds; if COMMIT
 * throws, open_ stays true and the destructor rolls back.
 */
#include "engine/archive/database/Transaction.h"

#include <sqlite3.h>

namespace sw::archive {

Transaction::Transaction(Database& database) : database_(database) {
    database_.execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    // Skips ROLLBACK when SQLite has already ended the transaction itself.
    if (open_ && sqlite3_get_autocommit(database_.handle()) == 0) {
        sqlite3_exec(database_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
}

void Transaction::commit() {
    database_.execute("COMMIT");
    open_ = false;
}

}  // namespace sw::archive
