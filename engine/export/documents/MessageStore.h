#pragma once

#include <filesystem>
#include <memory>

#include "engine/archive/ArchiveRecords.h"
#include "engine/export/ExportContext.h"
#include "engine/model/Message.h"

namespace sw::exporter {

// A format kept in one store per output (the archive) rather than written as documents of each
// channel. A job's writer is given its channel, then each message as the documents get it, then
// the end of each page, where what the page added becomes durable all at once. Before its channel
// and before each page's end, it is given what the job's reads answered besides the messages
// (see RecordingSource), so that an export from the store reads the same. A failure raises
// (messages::MessageError), which fails the channel's export; earlier pages stay stored.
class MessageStore {
  public:
    virtual ~MessageStore() = default;

    virtual void answered(const std::vector<archive::ArchivedObject>& objects) = 0;
    virtual void begin(const ExportContext& context) = 0;
    // The message carries Discord's object as received (model::Message::json).
    virtual void message(const ExportContext& context, const model::Message& message) = 0;
    virtual void pageFinished() = 0;
};

// A store's file, opened once per run and shared by the jobs that write into it, on any thread.
class MessageStoreFile {
  public:
    virtual ~MessageStoreFile() = default;

    const std::filesystem::path& path() const { return path_; }
    // The writer of one channel's job.
    virtual std::unique_ptr<MessageStore> writer() = 0;
    // The newest message the store holds of the channel, where a sync or a resume goes on from;
    // "" when it holds none.
    virtual std::string newestMessageId(const std::string& channelId) = 0;

  protected:
    explicit MessageStoreFile(std::filesystem::path path) : path_(std::move(path)) {}

  private:
    std::filesystem::path path_;
};

// Opens (or creates) a store's file; raises messages::MessageError when it cannot be used.
using MessageStoreOpener = std::shared_ptr<MessageStoreFile> (*)(const std::filesystem::path& file);

}  // namespace sw::exporter
