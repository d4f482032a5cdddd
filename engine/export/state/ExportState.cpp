#include "engine/export/state/ExportState.h"

#include <algorithm>
#include <boost/json.hpp>

namespace sw::exporter {

namespace json = boost::json;

namespace {

// A failure to read the state file, with the place it was found.
struct Unreadable {
    std::string problem;
};

bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

// The staged files a run writes: ".scrollwise-" + letters and digits + ".tmp".
bool isStagingName(std::string_view name) {
    constexpr std::string_view PREFIX = ".scrollwise-";
    constexpr std::string_view SUFFIX = ".tmp";
    if (name.size() <= PREFIX.size() + SUFFIX.size() || !name.starts_with(PREFIX) ||
        !name.ends_with(SUFFIX)) {
        return false;
    }
    const std::string_view middle = name.substr(PREFIX.size(), name.size() - PREFIX.size() - SUFFIX.size());
    return std::all_of(middle.begin(), middle.end(),
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

bool isSnowflakeOrEmpty(std::string_view id) {
    return id.size() <= 20 && std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; });
}

const json::value& field(const json::object& object, std::string_view key, const std::string& where) {
    const json::value* value = object.if_contains(key);
    if (value == nullptr) {
        throw Unreadable{where + "." + std::string(key) + " is missing"};
    }
    return *value;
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
    if (!record.target.empty() && !isPlainFileName(record.target)) {
        throw Unreadable{where + ".target is not a file name of this folder"};
    }
    const json::value& options = field(object, "options", where);
    if (!options.is_object()) {
        throw Unreadable{where + ".options is not an object"};
    }
    record.options = options.get_object();
    record.after = text(object, "after", where);
    record.before = text(object, "before", where);
    record.baseName = fileName(object, "baseName", where);
    const json::value& files = field(object, "files", where);
    if (!files.is_array()) {
        throw Unreadable{where + ".files is not a list"};
    }
    for (const json::value& file : files.get_array()) {
        if (!file.is_string() || !isPlainFileName(file.get_string())) {
            throw Unreadable{where + ".files holds a name that is not a file name of this folder"};
        }
        record.files.emplace_back(file.get_string());
    }
    const json::value& nextPart = field(object, "nextPart", where);
    if (!nextPart.is_int64() || nextPart.get_int64() < 1) {
        throw Unreadable{where + ".nextPart is not a part number"};
    }
    record.nextPart = static_cast<std::size_t>(nextPart.get_int64());
    record.lastMessageId = snowflake(object, "lastMessageId", where);
    const json::value& finished = field(object, "finished", where);
    if (!finished.is_bool()) {
        throw Unreadable{where + ".finished is not true or false"};
    }
    record.finished = finished.get_bool();
    const json::value& pending = field(object, "pending", where);
    if (!pending.is_array()) {
        throw Unreadable{where + ".pending is not a list"};
    }
    for (const json::value& part : pending.get_array()) {
        const std::string place = where + ".pending[]";
        if (!part.is_object()) {
            throw Unreadable{place + " is not an object"};
        }
        OutputRecord::PendingPart entry{text(part.get_object(), "temporary", place),
                                        fileName(part.get_object(), "name", place)};
        if (!isStagingName(entry.temporary)) {
            throw Unreadable{place + ".temporary is not a temporary file of Scrollwise"};
        }
        record.pending.push_back(std::move(entry));
    }
    record.resumeAfter = snowflake(object, "resumeAfter", where);
    record.staging = text(object, "staging", where);
    if (!record.staging.empty() && !isStagingName(record.staging)) {
        throw Unreadable{where + ".staging is not a temporary file of Scrollwise"};
    }
    return record;
}

json::object writeRecord(const OutputRecord& record) {
    json::array files;
    for (const std::string& file : record.files) {
        files.emplace_back(file);
    }
    json::array pending;
    for (const OutputRecord::PendingPart& part : record.pending) {
        pending.push_back(json::object{{"temporary", part.temporary}, {"name", part.name}});
    }
    return json::object{{"channelId", record.channelId},
                        {"channelName", record.channelName},
                        {"format", record.format},
                        {"target", record.target},
                        {"options", record.options},
                        {"after", record.after},
                        {"before", record.before},
                        {"baseName", record.baseName},
                        {"files", std::move(files)},
                        {"nextPart", record.nextPart},
                        {"lastMessageId", record.lastMessageId},
                        {"finished", record.finished},
                        {"pending", std::move(pending)},
                        {"resumeAfter", record.resumeAfter},
                        {"staging", record.staging}};
}

}  // namespace

const OutputRecord* StateDocument::find(const OutputRecord& key) const {
    const auto found = std::find_if(outputs.begin(), outputs.end(),
                                    [&](const OutputRecord& record) { return record.sameOutput(key); });
    return found == outputs.end() ? nullptr : &*found;
}

void StateDocument::put(OutputRecord record) {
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
            result.document.put(readRecord(entry, "state.outputs[" + std::to_string(index++) + "]"));
        }
        result.status = StateStatus::Ok;
    } catch (const Unreadable& unreadable) {
        result.status = StateStatus::Unreadable;
        result.problem = unreadable.problem;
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
    const auto note = [&](std::string_view key) {
        if (names.find(key) == std::string::npos) {
            names += (names.empty() ? "" : ", ") + std::string(key);
        }
    };
    for (const auto& [key, value] : recorded) {
        const json::value* other = asked.if_contains(key);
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
