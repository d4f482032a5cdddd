#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/archive/database/Database.h"

namespace sw::archive {

// A channel or thread as the archive lists it, with its guild's name.
struct ArchivedChannelRow {
    std::string id;
    std::string guildId;
    std::string guildName;
    std::optional<std::string> parentId;
    std::optional<std::int64_t> type;
    std::string name;
    std::optional<std::string> categoryName;
    std::optional<std::int64_t> position;
    std::optional<std::string> topic;
};

// Reads an archive without changing it, from any thread: what an export from the archive asks
// for. Failures raise messages::MessageError (see ArchiveFile.h).
class ArchiveReader {
  public:
    // Opens the archive for reading (see openArchiveForReading).
    explicit ArchiveReader(const std::filesystem::path& file);
    ~ArchiveReader();

    const std::filesystem::path& file() const { return file_; }

    // Every channel and thread the archive holds, by guild, then parent, then position and id.
    std::vector<ArchivedChannelRow> channels();
    // The stored object of a kind and key (see ArchivedObject); nothing when there is none.
    std::optional<std::string> object(std::string_view kind, std::string_view key);
    // Up to `limit` stored messages of the channel beyond the message id `cursor`, newer ones
    // (`newer`) or older ones, newest first: each Discord's object as received.
    std::vector<std::string> messagePage(std::string_view channelId, std::uint64_t cursor, bool newer,
                                         int limit);

  private:
    class Statements;

    std::filesystem::path file_;
    std::mutex mutex_;
    std::unique_ptr<Database> database_;
    std::unique_ptr<Statements> statements_;
};

}  // namespace sw::archive
