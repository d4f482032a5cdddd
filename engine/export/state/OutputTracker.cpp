/*
 * Tracks one channel output through a run. prepare asks the store for the recorded output and
 * decides the plan; it also tidies up after a killed run. begin fixes the base name and the first
 * part number and builds current_. partOpened and partFinished save current_ as parts are written.
 * The run then ends with either finish, which publishes and marks the output finished, or abandon,
 * which deletes pending parts and restores the earlier record. previous_, continuation_,
 * continues_ and renumber_ carry decide's choices over to begin.
 */
#include "engine/export/state/OutputTracker.h"

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "engine/export/paths/JobFileName.h"
#include "engine/files/DurableRename.h"
#include "engine/files/FileWriteError.h"
#include "engine/model/Snowflake.h"

namespace sw::exporter {

namespace fs = std::filesystem;

namespace {

// An id that is not a snowflake counts as 0, so an empty lastMessageId is replaced by any valid
// newest id.
std::uint64_t idValue(std::string_view id) {
    return model::snowflakeValue(id).value_or(0);
}

// An empty folder gives a bare name, relative to the current directory.
fs::path inFolder(const std::string& folder, const std::string& name) {
    return folder.empty() ? fs::path(name) : fs::path(folder) / name;
}

}  // namespace

// For "chat.html" the prefix is "chat [part " and the suffix is "].html". If the folder holds
// "chat.html" and "chat [part 3].html", the highest is 3 and the answer is 4. An empty folder
// gives 1.
std::size_t nextFreePartNumber(const std::string& folder, std::string_view baseName) {
    const std::size_t dot = baseName.rfind('.');
    const std::string_view stem = dot == std::string_view::npos ? baseName : baseName.substr(0, dot);
    const std::string_view extension =
        dot == std::string_view::npos ? std::string_view() : baseName.substr(dot);
    const std::string prefix = std::string(stem) + " [part ";
    const std::string suffix = "]" + std::string(extension);
    std::size_t highest = 0;
    std::error_code error;
    // An error while listing ends the scan quietly. A folder that does not exist therefore gives
    // 1.
    for (fs::directory_iterator entry(folder.empty() ? fs::path(".") : fs::path(folder), error), end;
         !error && entry != end; entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name == baseName) {
            highest = std::max<std::size_t>(highest, 1);
        } else if (name.size() > prefix.size() + suffix.size() && name.starts_with(prefix) &&
                   name.ends_with(suffix)) {
            const std::string_view digits(name.data() + prefix.size(),
                                          name.size() - prefix.size() - suffix.size());
            std::size_t number = 0;
            const auto [rest, failure] =
                std::from_chars(digits.data(), digits.data() + digits.size(), number);
            if (failure == std::errc() && rest == digits.data() + digits.size()) {
                highest = std::max(highest, number);
            }
        }
    }
    return highest + 1;
}

OutputTracker::OutputTracker(ExportStateStore& store, std::string folder, OutputRecord key, RunMode mode,
                             std::function<std::string(const std::string&)> targetOf)
    : store_(store),
      folder_(std::move(folder)),
      key_(std::move(key)),
      mode_(mode),
      targetOf_(std::move(targetOf)) {}

// Stores the plan's bounds in key_, so every record saved later carries the bounds the job really
// uses; a resume takes the killed run's bounds.
OutputTracker::Plan OutputTracker::prepare(const std::string& after, const std::string& before) {
    Plan plan = decide(after, before);
    key_.after = plan.after;
    key_.before = plan.before;
    return plan;
}

OutputTracker::Plan OutputTracker::decide(const std::string& after, const std::string& before) {
    Plan plan;
    plan.after = after;
    plan.before = before;
    const ExportStateStore::Lookup found = store_.lookup(folder_, key_);
    // The state cannot be trusted, so the run exports anew. Sync and resume number their parts
    // past any files already there, while plain writes under its own names.
    if (found.status == StateStatus::Unreadable || found.status == StateStatus::Newer) {
        const bool plain = mode_ == RunMode::Plain;
        const char* id = found.status == StateStatus::Newer ? (plain ? "state.newerPlain" : "state.newer")
                         : plain                            ? "state.unreadablePlain"
                                                            : "state.unreadable";
        plan.warnings.push_back(
            messages::Message(id, {{"state", found.statePath}, {"problem", found.problem}}));
        renumber_ = !plain;
        return plan;
    }
    if (!found.record) {
        // A sync with no record still never writes over a file that is already there.
        renumber_ = mode_ == RunMode::Sync;
        return plan;
    }
    // record refers into previous_, so the clean-up below also changes what abandon later writes
    // back. That keeps the restored record in line with the parts renamed here.
    previous_ = found.record;
    OutputRecord& record = *previous_;
    if (mode_ == RunMode::Plain) {
        return plan;
    }
    // Any recorded option that shapes the bytes differently refuses both sync and resume, since
    // new parts would not match the old ones.
    if (const std::string differ = differingOptions(record.options, key_.options); !differ.empty()) {
        plan.kind = Plan::Kind::Refuse;
        plan.refusal = messages::Message(
            mode_ == RunMode::Sync ? "state.syncOptionsDiffer" : "state.resumeOptionsDiffer",
            {{"options", differ}});
        return plan;
    }
    if (mode_ == RunMode::Resume && record.finished) {
        plan.kind = Plan::Kind::UpToDate;
        return plan;
    }
    if (mode_ == RunMode::Sync && !record.finished) {
        plan.kind = Plan::Kind::Refuse;
        plan.refusal = messages::Message("state.syncUnfinished");
        return plan;
    }
    // The killed run's half-written part cannot be used, so it is deleted. Any error is ignored.
    if (!record.staging.empty()) {
        std::error_code ignored;
        fs::remove(inFolder(folder_, record.staging), ignored);  // the part a killed run was writing
    }
    // The parts the killed run had finished take their places now.
    for (std::size_t part = record.published; part < record.nextPart; ++part) {
        // A part that is gone is reported below, with the others that are missing.
        files::renameDurably(inFolder(folder_, record.pendingPartName(part)),
                             inFolder(folder_, fileNameOf(record, part)));
    }
    // For example, with published 2 and nextPart 5, pending parts 2, 3 and 4 were renamed above
    // and published becomes 5. A failed rename is not raised here; the existence check below
    // reports it.
    record.published = record.nextPart;
    record.staging.clear();
    std::string missing;
    for (std::size_t part = record.firstPart; part < record.published; ++part) {
        std::error_code error;
        if (!fs::exists(inFolder(folder_, fileNameOf(record, part)), error)) {
            missing += (missing.empty() ? "" : ", ") + fileNameOf(record, part);
        }
    }
    // The next part number comes after the recorded parts even when some are missing.
    continuation_.baseName = record.baseName;
    continuation_.firstPartNumber = record.nextPart;
    if (!missing.empty()) {
        plan.warnings.push_back(
            messages::Message("state.filesMissing", {{"files", missing}, {"state", found.statePath}}));
        // continues_ stays false here, so begin starts a new record. Its parts are numbered past
        // every file in the folder, and the caller's bounds are kept.
        renumber_ = true;
        return plan;
    }
    continues_ = true;
    plan.after = record.after;
    // A resume restarts after the last message of its last finished part, within the old bounds. A
    // sync starts after the newest message exported and stops at the newest one there is.
    if (mode_ == RunMode::Resume) {
        plan.before = record.before;
        continuation_.cursorMessageId = record.resumeAfter;
    } else {
        continuation_.cursorMessageId = record.lastMessageId;
        continuation_.stopAtNewest = true;
        renumber_ = true;  // after the highest part there, should older files be lying about
    }
    return plan;
}

JobContinuation OutputTracker::begin(const std::string& ownBaseName) {
    const bool continues = continues_;
    // A plain run always uses the job's own name. Sync and resume keep the recorded name so that
    // new parts line up with the old ones.
    if (continuation_.baseName.empty() || mode_ == RunMode::Plain) {
        continuation_.baseName = ownBaseName;
    }
    if (renumber_) {
        // For example, if the record says part 5 but the folder already holds "[part 7]", parts
        // start at 8.
        const std::string target = fs::path(targetOf_(continuation_.baseName)).filename().string();
        continuation_.firstPartNumber =
            std::max(continuation_.firstPartNumber, nextFreePartNumber(folder_, target));
    }
    current_ = key_;
    current_.baseName = continuation_.baseName;
    // When continuing, firstPart stays the recorded one, so the record still covers every earlier
    // part; new parts count from the continuation number.
    current_.firstPart = continues ? previous_->firstPart : continuation_.firstPartNumber;
    current_.unnumbered = continues && previous_->unnumbered;
    current_.published = continuation_.firstPartNumber;
    current_.nextPart = continuation_.firstPartNumber;
    current_.lastMessageId = continues ? previous_->lastMessageId : std::string();
    current_.finished = false;
    // A kill before the first new part finishes still resumes from the same cursor.
    current_.resumeAfter = continuation_.cursorMessageId;
    current_.staging.clear();
    return continuation_;
}

void OutputTracker::partOpened(const fs::path& temporary) {
    current_.staging = temporary.filename().string();
    // Only the first part saves here. The staging names of later parts reach the state with the
    // next save.
    if (current_.nextPart == current_.published) {
        save();  // the first part: a killed run must name the file it leaves
    }
}

void OutputTracker::partFinished(JobDocument document, const std::string& lastMessageId) {
    // The part goes to its pending name, not its target, so it is published only when the job
    // succeeds. The save below lets a killed run keep it.
    document.file->publish(inFolder(folder_, current_.pendingPartName(current_.nextPart)));
    ++current_.nextPart;
    current_.resumeAfter = lastMessageId;
    save();
}

std::vector<std::string> OutputTracker::finish(std::vector<JobDocument>& documents,
                                               const std::string& newestMessageId) {
    std::vector<std::string> published;
    // Parts finished earlier in this run are renamed from their pending names to their targets.
    // The first failed rename raises, and parts after it stay pending.
    for (std::size_t part = current_.published; part < current_.nextPart; ++part) {
        const std::string target = targetOf_(current_.partName(part));
        if (const std::error_code error =
                files::renameDurably(inFolder(folder_, current_.pendingPartName(part)), target)) {
            throw files::FileWriteError("Failed to write " + target, error);
        }
        published.push_back(target);
    }
    for (JobDocument& document : documents) {
        // No numbered part was written and the document carries the plain base name: the output is
        // a single document.
        if (current_.nextPart == current_.firstPart && document.fileName == current_.baseName) {
            current_.unnumbered = true;  // a lone document under the plain name
        }
        const std::string target = targetOf_(document.fileName);
        document.file->publish(target);
        published.push_back(target);
        // Each remaining document takes the next part number, so published and nextPart then cover
        // all of them.
        ++current_.nextPart;
    }
    current_.published = current_.nextPart;
    // lastMessageId only moves forward by snowflake value. A sync that read nothing newer keeps
    // the old one.
    if (idValue(newestMessageId) > idValue(current_.lastMessageId)) {
        current_.lastMessageId = newestMessageId;
    }
    current_.finished = true;
    current_.resumeAfter.clear();
    current_.staging.clear();
    save();
    return published;
}

void OutputTracker::abandon() noexcept {
    // Removes the pending parts of this run; the published ones are left alone. Any error is
    // ignored.
    for (std::size_t part = current_.published; part < current_.nextPart; ++part) {
        std::error_code ignored;
        fs::remove(inFolder(folder_, current_.pendingPartName(part)), ignored);
    }
    try {
        // Writes back the record as decide left it, or drops the key if there was none. A failed
        // write is swallowed so this stays noexcept.
        if (previous_) {
            store_.record(folder_, *previous_);
        } else {
            store_.forget(folder_, key_);
        }
    } catch (const std::exception&) {
        // The run failed already; a state that cannot be restored only costs a full export later.
    }
}

std::string OutputTracker::fileNameOf(const OutputRecord& record, std::size_t part) const {
    // Only the file name is kept, because callers join it with folder_.
    return fs::path(targetOf_(record.partName(part))).filename().string();
}

void OutputTracker::save() {
    store_.record(folder_, current_);
}

}  // namespace sw::exporter
