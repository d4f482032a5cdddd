#pragma once

#include <boost/json/object.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sw::exporter {

// The state file beside exported documents: for every channel and format exported into that
// folder, what was written and where the next run continues. Sync reads it to export only newer
// messages; resume reads it to finish a run that was killed part-way.
inline constexpr std::string_view STATE_FILE_NAME = ".scrollwise-state.json";
inline constexpr int STATE_VERSION = 1;

// One output: one channel in one format (and, for a fixed file name, that name).
struct OutputRecord {
    std::string channelId;
    std::string channelName;
    std::string format;  // a name of the format table
    std::string target;  // the file name a fixed output path gave; "" in folder mode
    // What shapes the documents' bytes; a later run must ask for the same to add to them.
    boost::json::object options;
    std::string after;  // the bounds the run used
    std::string before;
    // The parts, numbered from 1: firstPart to published - 1 are in place, published to
    // nextPart - 1 are finished but wait as temporary files (pendingPartName) for the run to end.
    // Part N is named "{stem} [part N]{ext}" after baseName, but a lone first part (unnumbered)
    // is baseName itself. The state so stays small whatever the number of parts.
    std::string baseName;
    std::size_t firstPart = 1;
    bool unnumbered = false;
    std::size_t published = 1;
    std::size_t nextPart = 1;
    std::string lastMessageId;  // the newest message the finished documents hold
    bool finished = false;      // false while a run is writing (or was killed writing)
    std::string resumeAfter;    // unfinished: the last message of the last finished part
    std::string staging;        // unfinished: the temporary file of the part being written

    // The document name of part `number` (before a fixed output path puts its mark in).
    std::string partName(std::size_t number) const;
    // The temporary file a finished part of an unfinished run waits in.
    std::string pendingPartName(std::size_t number) const;

    bool sameOutput(const OutputRecord& other) const {
        return channelId == other.channelId && format == other.format && target == other.target;
    }
};

struct StateDocument {
    std::vector<OutputRecord> outputs;

    const OutputRecord* find(const OutputRecord& key) const;
    void put(OutputRecord record);  // replaces the record of the same output
    void remove(const OutputRecord& key);
};

enum class StateStatus {
    Missing,     // no state file: nothing was exported here yet
    Ok,          //
    Unreadable,  // not a state file of ours, or damaged
    Newer,       // written by a newer Scrollwise; left as it is
};

struct StateReadResult {
    StateStatus status = StateStatus::Missing;
    StateDocument document;
    std::string problem;  // for Unreadable: what is wrong
};

// Reads a state file's text. Names that are not plain file names of the folder (a separator,
// "..", or a staging name that is not one of ours) make the file unreadable: the state must
// never lead a run to touch a file outside what it wrote.
StateReadResult parseExportState(std::string_view text);
std::string serializeExportState(const StateDocument& document);

// The names of the options that differ between two records' options ("" when they agree).
std::string differingOptions(const boost::json::object& recorded, const boost::json::object& asked);

}  // namespace sw::exporter
