#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "engine/export/state/ExportState.h"

namespace sw::exporter {

// The state files of one run, one per document folder, shared by the run's workers. Each change
// rewrites the folder's file at once (a temporary file renamed over it), so a run killed at any
// moment leaves the last complete state. A damaged file is set aside under a new name before the
// first write; a newer program's file is never written.
class ExportStateStore {
  public:
    struct Lookup {
        StateStatus status = StateStatus::Missing;
        std::optional<OutputRecord> record;
        std::string problem;    // Unreadable: what is wrong
        std::string statePath;  // the state file
    };
    Lookup lookup(const std::string& folder, const OutputRecord& key);

    // Records the output, replacing its earlier record. Raises files::FileWriteError.
    void record(const std::string& folder, const OutputRecord& record);
    // Drops the output's record (and the file once it holds none). Raises files::FileWriteError.
    void forget(const std::string& folder, const OutputRecord& key);
    // Where a damaged state file of the folder was moved to, once it was.
    std::optional<std::string> setAside(const std::string& folder);

  private:
    struct Folder {
        StateReadResult state;
        std::optional<std::string> setAsidePath;
    };
    Folder& load(const std::string& folder);
    void write(const std::string& folder, Folder& entry);

    std::mutex mutex_;
    std::map<std::string, Folder> folders_;
};

// The state file of a folder ("" is the current folder).
std::string stateFilePath(const std::string& folder);

// Reads a folder's state file (at most a few megabytes are read).
StateReadResult readStateFile(const std::string& folder);

}  // namespace sw::exporter
