/*
 * Converts the export state between JSON text and StateDocument, checking every field on the way
 * in. Reading is strict: each record field is fetched through small helpers that throw an internal
 * Unreadable carrying a dotted place such as state.outputs[2].baseName. parseExportState catches
 * it, drops anything half-read and reports the problem instead. Writing emits the same field names
 * that reading expects. OutputRecord builds part and temporary file names from the record alone,
 * and put matches records by channel, format and target.
 */
#include "engine/export/state/ExportState.h"

#include <algorithm>
#include <boost/json.hpp>

#include "engine/export/paths/JobFileName.h"

namespace sw::exporter {

namespace json = boost::json;

namespace {

// A failure to read the state file, with the place it was found.
struct Unreadable {
    std::string problem;
};

// Rejects empty names, the two dot names, and any slash, backslash or NUL, so a name read from the
// state can only name an entry directly in the folder.
bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// The temporary files a run writes: ".scrollwise-" + letters and digits + ".tmp".
bool isStagingName(std::string_view name) {
    constexpr std::string_view PREFIX = ".scrollwise-";
    constexpr std::string_view SUFFIX = ".tmp";
    // The length check demands at least one character between prefix and suffix: a 16-character
    // name holding only the 12-character prefix and the 4-character suffix is refused.
    if (name.size() <= PREFIX.size() + SUFFIX.size() || !name.starts_with(PREFIX) ||
        !name.ends_with(SUFFIX)) {
        return false;
    }
    const std::string_view middle = name.substr(PREFIX.size(), name.size() - PREFIX.size() - SUFFIX.size());
    // Only lowercase letters and digits pass, which covers what pendingPartName builds: lowercase
    // hex, then 'p', then decimal digits.
    return std::all_of(middle.begin(), middle.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

bool isSnowflakeOrEmpty(std::string_view id) {
    // Up to 20 decimal digits; the empty string passes, so a record may leave these ids empty.
    return id.size() <= 20 && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

const json::value& field(const json::object& object, std::string_view key, const std::string& where) {
    const json::value* value = object.if_contains(key);
    if (value == nullptr) {
        throw Unreadable{where + "." + std::string(key) + " is missing"};
    }
    return *value;
}

std::size_t partNumber(const json::object& object, std::string_view key, const std::string& where) {
    const json::value& value = field(object, key, where);
    // Accepts only integers from 1 to 2^40; doubles, text, zero and negatives are refused before
    // the cast to size_t.
    if (!value.is_int64() || value.get_int64() < 1 || value.get_int64() > (std::int64_t{1} << 40)) {
        throw Unreadable{where + "." + std::string(key) + " is not a part number"};
    }
    return static_cast<std::size_t>(value.get_int64());
}

std::string text(const json::object& object, std::string_view key, const std::string& where) {
    const json::value& value = field(object, key, where);
    if (!value.is_string()) {
        throw Unreadable{where + "." + std::string(key) + " is not a text"};
    }
    return std::string(value.get_string());
}

std::string fileName(const json::object& object, std::string_view key, const std::string& where) {
    std::string name = text(object, key, where);
    if (!isPlainFileName(name)) {
        throw Unreadable{where + "." + std::string(key) + " is not a file name of this folder"};
    }
    return name;
}

std::string snowflake(const json::object& object, std::string_view key, const std::string& where) {
    std::string id = text(object, key, where);
    if (!isSnowflakeOrEmpty(id)) {
        throw Unreadable{where + "." + std::string(key) + " is not a message id"};
    }
    return id;
}

OutputRecord readRecord(const json::value& value, const std::string& where) {
    if (!value.is_object()) {
        throw Unreadable{where + " is not an object"};
    }
    const json::object& object = value.get_object();
    OutputRecord record;
    record.channelId = snowflake(object, "channelId", where);
    record.channelName = text(object, "channelName", where);
    record.format = text(object, "format", where);
    record.target = text(object, "target", where);
    // An empty target is allowed; any other target must be a plain file name.
    if (!record.target.empty() && !isPlainFileName(record.target)) {
        throw Unreadable{where + ".target is not a file name of this folder"};
    }
    const json::value& options = field(object, "options", where);
    if (!options.is_object()) {
        throw Unreadable{where + ".options is not an object"};
    }
    // Options are kept as raw JSON with no check of their keys, for differingOptions to compare
    // later.
    record.options = options.get_object();
    record.after = text(object, "after", where);
    record.before = text(object, "before", where);
    record.baseName = fileName(object, "baseName", where);
    record.firstPart = partNumber(object, "firstPart", where);
    record.published = partNumber(object, "published", where);
    record.nextPart = partNumber(object, "nextPart", where);
    // Enforces firstPart <= published <= nextPart; for example, first 1, published 3 and next 2 is
    // refused.
    if (record.published < record.firstPart || record.nextPart < record.published) {
        throw Unreadable{where + " has parts out of order"};
    }
    const json::value& unnumbered = field(object, "unnumbered", where);
    // Only a record whose first part is 1 may be unnumbered.
    if (!unnumbered.is_bool() || (unnumbered.get_bool() && record.firstPart != 1)) {
        throw Unreadable{where + ".unnumbered is not true or false for part 1"};
    }
    record.unnumbered = unnumbered.get_bool();
    record.lastMessageId = snowflake(object, "lastMessageId", where);
    const json::value& finished = field(object, "finished", where);
    if (!finished.is_bool()) {
        throw Unreadable{where + ".finished is not true or false"};
    }
    record.finished = finished.get_bool();
    // A finished record may have no parts still waiting as temporary files, so published must
    // equal nextPart.
    if (record.finished && record.published != record.nextPart) {
        throw Unreadable{where + " is finished with parts still waiting"};
    }
    record.resumeAfter = snowflake(object, "resumeAfter", where);
    record.staging = text(object, "staging", where);
    if (!record.staging.empty() && !isStagingName(record.staging)) {
        throw Unreadable{where + ".staging is not a temporary file of Scrollwise"};
    }
    return record;
}

json::object writeRecord(const OutputRecord& record) {
    return json::object{{"channelId", record.channelId},
                        {"channelName", record.channelName},
                        {"format", record.format},
                        {"target", record.target},
                        {"options", record.options},
                        {"after", record.after},
                        {"before", record.before},
                        {"baseName", record.baseName},
                        {"firstPart", record.firstPart},
                        {"unnumbered", record.unnumbered},
                        {"published", record.published},
                        {"nextPart", record.nextPart},
                        {"lastMessageId", record.lastMessageId},
                        {"finished", record.finished},
                        {"resumeAfter", record.resumeAfter},
                        {"staging", record.staging}};
}

}  // namespace

std::string OutputRecord::partName(std::size_t number) const {
    // For example, with unnumbered true and firstPart 1, partName(1) is baseName itself and
    // partName(2) goes through partFileName.
    return unnumbered && number == firstPart ? baseName : partFileName(baseName, number);
}

std::string OutputRecord::pendingPartName(std::size_t number) const {
    // FNV-1a of the output's key: a stable name of letters and digits per output and part.
    std::uint64_t hash = 14695981039346656037ull;
    // Each field is hashed followed by a newline, so channel "12" with format "3" and channel "1"
    // with format "23" feed different bytes.
    for (const std::string* text : {&channelId, &format, &target}) {
        for (const char c : *text + '\n') {
            hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        }
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string name = ".scrollwise-";
    // Writes all 64 bits as sixteen lowercase hex digits, most significant first and zero-padded,
    // so the name passes isStagingName.
    for (int shift = 60; shift >= 0; shift -= 4) {
        name += HEX[(hash >> shift) & 0xf];
    }
    return name + "p" + std::to_string(number) + ".tmp";
}

const OutputRecord* StateDocument::find(const OutputRecord& key) const {
    const auto found = std::find_if(outputs.begin(), outputs.end(),
                                    [&](const OutputRecord& record) { return record.sameOutput(key); });
    return found == outputs.end() ? nullptr : &*found;
}

void StateDocument::put(OutputRecord record) {
    // Linear scan: the first record for the same output is replaced in place and keeps its
    // position; otherwise the record is appended.
    for (OutputRecord& existing : outputs) {
        if (existing.sameOutput(record)) {
            existing = std::move(record);
            return;
        }
    }
    outputs.push_back(std::move(record));
}

void StateDocument::remove(const OutputRecord& key) {
    std::erase_if(outputs, [&](const OutputRecord& record) { return record.sameOutput(key); });
}

StateReadResult parseExportState(std::string_view text) {
    StateReadResult result;
    boost::system::error_code error;
    // The error-code overload of parse reports malformed text without throwing, and its message
    // goes into the problem.
    const json::value root = json::parse(text, error);
    if (error) {
        result.status = StateStatus::Unreadable;
        result.problem = "it is not JSON (" + error.message() + ")";
        return result;
    }
    try {
        if (!root.is_object()) {
            throw Unreadable{"it is not a JSON object"};
        }
        const json::object& object = root.get_object();
        const json::value& version = field(object, "version", "state");
        if (!version.is_int64() || version.get_int64() < 1) {
            throw Unreadable{"state.version is not a version number"};
        }
        // A newer version stops before outputs are read, leaving an empty document and no problem
        // text, so nothing about its layout is assumed.
        if (version.get_int64() > STATE_VERSION) {
            result.status = StateStatus::Newer;
            return result;
        }
        const json::value& outputs = field(object, "outputs", "state");
        if (!outputs.is_array()) {
            throw Unreadable{"state.outputs is not a list"};
        }
        std::size_t index = 0;
        for (const json::value& entry : outputs.get_array()) {
            // put, not push_back: a file that lists the same output twice keeps the later entry.
            result.document.put(readRecord(entry, "state.outputs[" + std::to_string(index++) + "]"));
        }
        result.status = StateStatus::Ok;
    } catch (const Unreadable& unreadable) {
        result.status = StateStatus::Unreadable;
        result.problem = unreadable.problem;
        // On any failure the records read so far are dropped, so callers never get a partly read
        // document.
        result.document = {};
    }
    return result;
}

std::string serializeExportState(const StateDocument& document) {
    json::array outputs;
    for (const OutputRecord& record : document.outputs) {
        outputs.push_back(writeRecord(record));
    }
    return json::serialize(json::object{{"version", STATE_VERSION}, {"outputs", std::move(outputs)}}) + "\n";
}

std::string differingOptions(const json::object& recorded, const json::object& asked) {
    std::string names;
    // Names are joined with ", " in the order found: recorded keys that changed or are missing
    // come first, then keys only the request has.
    const auto note = [&](std::string_view key) {
        if (names.find(key) == std::string::npos) {
            names += (names.empty() ? "" : ", ") + std::string(key);
        }
    };
    for (const auto& [key, value] : recorded) {
        const json::value* other = asked.if_contains(key);
        // A key that is missing from asked, or present there with a different value, counts as
        // differing.
        if (other == nullptr || *other != value) {
            note(key);
        }
    }
    for (const auto& [key, value] : asked) {
        if (!recorded.contains(key)) {
            note(key);
        }
    }
    return names;
}

}  // namespace sw::exporter
