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
    std::string baseName;            // the document name; parts are "{stem} [part N]{ext}"
    std::vector<std::string> files;  // every file written, in part order, in the state's folder
    std::size_t nextPart = 1;
    std::string lastMessageId;  // the newest message the finished documents hold
    bool finished = false;      // false while a run is writing (or was killed writing)
    // Unfinished: parts that are complete but, like every part, published only when the run
    // succeeds; each is its temporary file and the name it gets. A resume publishes them.
    struct PendingPart {
        std::string temporary;
        std::string name;
    };
    std::vector<PendingPart> pending;
    std::string resumeAfter;  // unfinished: the last message of the last complete part
    std::string staging;      // unfinished: the temporary file of the part being written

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
