#pragma once

#include <cstdint>

#include "engine/archive/database/Database.h"

namespace sw::archive {

// The version of the archive's tables this program writes. An archive of an older version is
// brought up to it when opened for writing; a newer one is refused. docs/archive.md describes
// every table.
inline constexpr std::int64_t ARCHIVE_VERSION = 2;

// Creates every table of an empty database, in one transaction.
void createArchiveSchema(Database& database);

// Brings an archive of version `from` (at least 1) up to ARCHIVE_VERSION, in one transaction.
void migrateArchiveSchema(Database& database, std::int64_t from);

}  // namespace sw::archive
