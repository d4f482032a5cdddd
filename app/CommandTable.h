#pragma once

#include <boost/json.hpp>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/messages/Message.h"

namespace sw::app {

// What a command answers: a JSON result, or one error: a fixed text of the catalogue, which the page
// words in its language, or a text shown as it stands. error() is the text in its first words.
class CommandResult {
  public:
    static CommandResult success(boost::json::value value = nullptr) {
        return CommandResult(true, std::move(value), {});
    }
    // A result the command wrote as JSON text itself, for a value too large to be held twice (a
    // relayed body): the reply is completed around the text in its own buffer, which should have
    // REPLY_ENVELOPE_LENGTH bytes of capacity to spare. value() is null for such a result.
    static CommandResult successAsText(std::string valueText) {
        CommandResult result(true, nullptr, {});
        result.valueText_ = std::move(valueText);
        return result;
    }
    static CommandResult failure(std::string message) {
        return CommandResult(false, nullptr, std::move(message));
    }
    static CommandResult failure(messages::Message message);

    bool ok() const { return ok_; }
    const boost::json::value& value() const { return value_; }
    const std::optional<std::string>& valueText() const { return valueText_; }
    // The text of a result written as text, taken out of it.
    std::string takeValueText() { return std::move(valueText_).value(); }
    const std::string& error() const { return error_; }
    const std::optional<messages::Message>& errorMessage() const { return errorMessage_; }

  private:
    CommandResult(bool ok, boost::json::value value, std::string error)
        : ok_(ok), value_(std::move(value)), error_(std::move(error)) {}
    bool ok_;
    boost::json::value value_;
    std::optional<std::string> valueText_;
    std::string error_;
    std::optional<messages::Message> errorMessage_;
};

// How much a successful reply adds around its value's text.
inline constexpr std::string_view REPLY_OPENING = R"({"ok":true,"value":)";
inline constexpr std::string_view REPLY_CLOSING = "}";
inline constexpr std::size_t REPLY_ENVELOPE_LENGTH = REPLY_OPENING.size() + REPLY_CLOSING.size();

// The JSON the host reads from the page and from its own files may nest this deep; a settings
// document of any reasonable shape fits, and a hostile one cannot exhaust the stack.
inline boost::json::parse_options hostJsonParseOptions() {
    boost::json::parse_options options;
    options.max_depth = 256;
    return options;
}

// The kinds of argument the bridge checks before a command runs.
enum class ArgType {
    String,
    Boolean,
    Integer,
    Object,       // any JSON object
    StringMap,    // an object whose values are all strings
    ByteArray,    // an array of integers 0..255
    StringArray,  // an array of strings
    Any,          // any JSON value, null included (even when the argument is required)
};

struct ArgSpec {
    std::string name;
    ArgType type;
    bool optional = false;  // optional arguments may be absent or null
};

using CommandHandler = std::function<CommandResult(const boost::json::object& args)>;

// Dispatches a bridge call by command name. The table rejects unknown commands and argument
// records that lack a required key or hold a value of the wrong type before any handler runs.
// Handlers run on the caller's thread; front ends call dispatch from worker threads.
class CommandTable {
  public:
    void add(std::string name, std::vector<ArgSpec> args, CommandHandler handler);

    CommandResult dispatch(std::string_view name, const boost::json::value& args) const;

    // The one entry point of both bridges: the arguments as the page sent them (JSON text; empty
    // means none) in, the reply record out: {"ok":true,"value":…} or {"ok":false,"error":"…"}, the error's
    // catalogue entry beside it as "errorEntry": {"id", "args"} when it has one.
    std::string call(std::string_view name, std::string_view argsText) const;

    bool contains(std::string_view name) const;
    std::vector<std::string> names() const;

  private:
    struct Command {
        std::vector<ArgSpec> args;
        CommandHandler handler;
    };
    std::map<std::string, Command, std::less<>> commands_;
};

}  // namespace sw::app
