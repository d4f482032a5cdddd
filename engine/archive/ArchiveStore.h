#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/archive/ArchiveFile.h"
#include "engine/archive/ArchiveRecords.h"
#include "engine/archive/database/Database.h"

namespace sw::archive {

// Writes into one archive for every channel of a run, from any thread. Each call is one
// transaction: what it writes is all there or not at all, and a killed run leaves the archive as
// the last finished call left it. A message stored again replaces its older copy with everything
// that hangs off it (files, embeds, reactions, poll, stickers, its full-text entry).
// Failures raise messages::MessageError (see ArchiveFile.h); the archive is then as it was.
class ArchiveStore {
  public:
    // Opens or creates the archive (see openArchiveForWriting).
    explicit ArchiveStore(const std::filesystem::path& file,
                          std::chrono::milliseconds busyTimeout = ARCHIVE_BUSY_TIMEOUT);
    ~ArchiveStore();

    const std::filesystem::path& file() const { return file_; }

    void writeChannel(const ArchivedGuild& guild, const ArchivedChannel& channel);
    void writePage(const std::vector<ArchivedMessage>& messages);
    // Keeps each object, replacing the one of its kind and key.
    void writeObjects(const std::vector<ArchivedObject>& objects);

    // The newest message the archive holds of the channel; nothing when it holds none.
    std::optional<std::string> newestMessageId(const std::string& channelId);

  private:
    class Statements;

    std::filesystem::path file_;
    std::mutex mutex_;
    std::unique_ptr<Database> database_;
    std::unique_ptr<Statements> statements_;
};

}  // namespace sw::archive
