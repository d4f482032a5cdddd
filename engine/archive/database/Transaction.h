#pragma once

#include "engine/archive/database/Database.h"

namespace sw::archive {

// A write transaction: it takes the database's write lock at once (waiting up to the connection's
// busy timeout), and is rolled back unless committed, so a failure part-way leaves nothing of it.
class Transaction {
  public:
    explicit Transaction(Database& database);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    void commit();

  private:
    Database& database_;
    bool open_ = true;
};

}  // namespace sw::archive
