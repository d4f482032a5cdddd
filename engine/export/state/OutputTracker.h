#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/export/ChannelExportJob.h"
#include "engine/export/state/ExportStateStore.h"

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
        std::string refusal;
        std::vector<std::string> warnings;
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

// The tracker's fixed texts; {placeholders} are filled in.
inline constexpr std::string_view SYNC_OPTIONS_DIFFER =
    "was exported into this folder with other options ({options}); start a new folder, or drop --sync "
    "(\"only new messages\") to export it in full";
inline constexpr std::string_view RESUME_OPTIONS_DIFFER =
    "the unfinished export in this folder used other options ({options}); run it with those options, or "
    "drop --resume to export it in full";
inline constexpr std::string_view SYNC_UNFINISHED =
    "its last export into this folder did not finish; resume it first (--resume)";
inline constexpr std::string_view STATE_UNREADABLE =
    "{state} cannot be read ({problem}); it was set aside and the channel was exported in full into new "
    "part files";
inline constexpr std::string_view STATE_UNREADABLE_PLAIN =
    "{state} cannot be read ({problem}); it was set aside";
inline constexpr std::string_view STATE_NEWER =
    "{state} was written by a newer Scrollwise and was left as it is; the channel was exported in full into "
    "new part files";
inline constexpr std::string_view STATE_NEWER_PLAIN =
    "{state} was written by a newer Scrollwise and was left as it is; this export is not recorded in it";
inline constexpr std::string_view STATE_FILES_MISSING =
    "{files} listed in {state} no longer exist; the channel was exported in full into new part files";

}  // namespace sw::exporter
