#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/export/ChannelExportJob.h"
#include "engine/export/state/ExportStateStore.h"
#include "engine/messages/Message.h"

namespace sw::exporter {

// How a run meets what earlier runs left in the output folder.
enum class RunMode {
    Plain,   // export everything; the state records it so that it can be synced or resumed
    Sync,    // add only the messages after the newest one exported, as new parts
    Resume,  // skip finished outputs; go on with an unfinished one from its last finished part
};

// One channel's output in one run, kept in its folder's state file: decides where the job starts
// and records each part as it is finished. As before, parts are published (renamed into place)
// only when the job succeeds, so a failed or cancelled run changes no file; a killed run leaves
// its finished parts as temporary files named after the output and part, which a resume
// publishes.
class OutputTracker final : public JobOutputObserver {
  public:
    // `key` names the output and carries the options that shape it; `targetOf` turns a document
    // name of the job into the path it is published at.
    OutputTracker(ExportStateStore& store, std::string folder, OutputRecord key, RunMode mode,
                  std::function<std::string(const std::string&)> targetOf);

    struct Plan {
        enum class Kind { Export, UpToDate, Refuse } kind = Kind::Export;
        messages::Message refusal;
        std::vector<messages::Message> warnings;
        std::string after;  // the bounds of the job: a resume keeps those of the killed run
        std::string before;
    };
    Plan prepare(const std::string& after, const std::string& before);

    JobContinuation begin(const std::string& ownBaseName) override;
    void partOpened(const std::filesystem::path& temporary) override;
    void partFinished(JobDocument document, const std::string& lastMessageId) override;

    // Publishes the job's documents of this output and records the finished output; newestMessageId
    // is the newest message the job read. Answers every file this run published. Raises
    // files::FileWriteError.
    std::vector<std::string> finish(std::vector<JobDocument>& documents, const std::string& newestMessageId);
    // The job failed or was cancelled: deletes its finished parts and restores the record.
    void abandon() noexcept;

  private:
    Plan decide(const std::string& after, const std::string& before);
    std::string fileNameOf(const OutputRecord& record, std::size_t part) const;
    void save();

    ExportStateStore& store_;
    std::string folder_;
    OutputRecord key_;
    RunMode mode_;
    std::function<std::string(const std::string&)> targetOf_;
    std::optional<OutputRecord> previous_;
    OutputRecord current_;
    JobContinuation continuation_;
    bool continues_ = false;  // the run adds parts to the recorded ones
    bool renumber_ = false;   // start after the highest part number found in the folder
};

// The number after the highest part of `baseName` in the folder (the unnumbered name is part 1).
std::size_t nextFreePartNumber(const std::string& folder, std::string_view baseName);

}  // namespace sw::exporter
