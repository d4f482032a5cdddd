#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

#include "engine/archive/database/Database.h"

namespace sw::archive {

// How long an archive waits for another run that is writing it before giving up.
inline constexpr std::chrono::milliseconds ARCHIVE_BUSY_TIMEOUT{30'000};

// Opens an archive, checked: the file is SQLite (else archive.notAnArchive), holds an archive's
// tables (else archive.notAnArchive) of this version or older (else archive.newerVersion), and, when
// it is opened for writing, passes SQLite's quick check (else archive.damaged); a read that meets
// damage fails with archive.damaged through raiseArchiveError. Another run holding the file past
// the busy timeout gives archive.locked. Every refusal raises messages::MessageError and leaves the
// file as it was.

// The archive a path names: the file itself, or archive.sqlite in a folder.
std::filesystem::path archiveFileAt(const std::filesystem::path& path);

// For writing: a missing file becomes a new archive, an older archive is brought up to this
// version.
std::unique_ptr<Database> openArchiveForWriting(const std::filesystem::path& file,
                                                std::chrono::milliseconds busyTimeout = ARCHIVE_BUSY_TIMEOUT);

// For reading only: a missing file gives archive.missing; an older archive is read as it is once
// it has been brought up to this version by a write.
std::unique_ptr<Database> openArchiveForReading(const std::filesystem::path& file,
                                                std::chrono::milliseconds busyTimeout = ARCHIVE_BUSY_TIMEOUT);

// The error a failed archive operation gives the user: a full disk, a lock held too long, a
// damaged file, or SQLite's own description.
[[noreturn]] void raiseArchiveError(const std::exception& error, const std::filesystem::path& file);

}  // namespace sw::archive
