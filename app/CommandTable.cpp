/*
 * Keeps the bridge's commands in a name-ordered map and runs each call in three steps. call parses
 * the page's JSON text. dispatch checks the name and each declared argument against its ArgType,
 * then runs the handler. replyRecord turns the CommandResult into reply text. Any failure of a
 * call, a handler's exception included, comes back as an {"ok":false} record rather than being
 * raised.
 */
#include "app/CommandTable.h"

#include <stdexcept>

#include "app/JsonText.h"
#include "engine/messages/MessageCatalogue.h"
#include "engine/messages/MessageJson.h"

namespace sw::app {
namespace {

// Accepts integers 0..255 whether parsed as signed or unsigned; a negative int64 or a double such
// as 3.0 fails.
bool isByte(const boost::json::value& v) {
    if (v.is_int64())
        return v.as_int64() >= 0 && v.as_int64() <= 255;
    if (v.is_uint64())
        return v.as_uint64() <= 255;
    return false;
}

bool matches(ArgType type, const boost::json::value& v) {
    switch (type) {
        case ArgType::String:
            return v.is_string();
        case ArgType::Boolean:
            return v.is_bool();
        case ArgType::Integer:
            // A value above the int64 range is parsed as uint64 and still accepted, so handlers
            // may receive either kind.
            return v.is_int64() || v.is_uint64();
        case ArgType::Object:
            return v.is_object();
        case ArgType::StringMap:
            if (!v.is_object())
                return false;
            // An empty object passes as a StringMap, just as an empty array passes below as a byte
            // or string array.
            for (const auto& entry : v.as_object())
                if (!entry.value().is_string())
                    return false;
            return true;
        case ArgType::ByteArray:
            if (!v.is_array())
                return false;
            for (const auto& item : v.as_array())
                if (!isByte(item))
                    return false;
            return true;
        case ArgType::StringArray:
            if (!v.is_array())
                return false;
            for (const auto& item : v.as_array())
                if (!item.is_string())
                    return false;
            return true;
        case ArgType::Any:
            return true;
    }
    return false;
}

std::string_view describe(ArgType type) {
    switch (type) {
        case ArgType::String:
            return "a string";
        case ArgType::Boolean:
            return "a boolean";
        case ArgType::Integer:
            return "an integer";
        case ArgType::Object:
            return "an object";
        case ArgType::StringMap:
            return "an object of strings";
        case ArgType::ByteArray:
            return "an array of byte values (0-255)";
        case ArgType::StringArray:
            return "an array of strings";
        case ArgType::Any:
            return "any value";
    }
    return "a value";
}

}  // namespace

void CommandTable::add(std::string name, std::vector<ArgSpec> args, CommandHandler handler) {
    // A duplicate name is a programming error, raised at registration so the table never holds two
    // handlers for one command.
    if (commands_.contains(name))
        throw std::logic_error("command registered twice: " + name);
    commands_.emplace(std::move(name), Command{std::move(args), std::move(handler)});
}

CommandResult CommandTable::dispatch(std::string_view name, const boost::json::value& args) const {
    const auto it = commands_.find(name);
    if (it == commands_.end())
        return CommandResult::failure("command " + std::string(name) + " not found");
    // An absent or null argument record is checked as an empty object, so commands whose arguments
    // are all optional still run; any other non-object is refused.
    static const boost::json::object noArgs;
    if (!args.is_object() && !args.is_null())
        return CommandResult::failure("invalid args for command " + std::string(name) +
                                      ": the arguments must be an object");
    const boost::json::object& record = args.is_object() ? args.as_object() : noArgs;
    for (const ArgSpec& arg : it->second.args) {
        const boost::json::value* v = record.if_contains(arg.name);
        // A null value counts as absent except for Any, which takes null as a value; e.g.
        // {"path":null} for a required String fails as a missing key, not as the wrong type.
        if (v == nullptr || (v->is_null() && arg.type != ArgType::Any)) {
            if (arg.optional)
                continue;
            return CommandResult::failure("invalid args `" + arg.name + "` for command `" +
                                          std::string(name) + "`: command " + std::string(name) +
                                          " missing required key " + arg.name);
        }
        if (!matches(arg.type, *v))
            return CommandResult::failure("invalid args `" + arg.name + "` for command `" +
                                          std::string(name) + "`: expected " +
                                          std::string(describe(arg.type)));
    }
    try {
        return it->second.handler(record);
    } catch (const std::exception& e) {
        // A handler bug must not take the bridge down; the page sees it as a failed command.
        return CommandResult::failure(std::string(name) + " failed: " + e.what());
    }
}

CommandResult CommandResult::failure(messages::Message message) {
    // error() gets the message as written, and the message itself is kept beside it so the reply
    // can carry its errorEntry.
    CommandResult result(false, nullptr, messages::asWritten(message));
    result.errorMessage_ = std::move(message);
    return result;
}

namespace {

std::string replyRecord(CommandResult result) {
    // Three reply forms: a value the command wrote as text, a JSON value, or an error object built
    // field by field.
    if (result.ok() && result.valueText()) {
        // The text's own buffer becomes the reply: with room to spare, the opening only moves the
        // text along.
        std::string reply = result.takeValueText();
        reply.insert(0, REPLY_OPENING);
        reply += REPLY_CLOSING;
        return reply;
    }
    if (result.ok()) {
        // Written around the value rather than built as an object holding a copy of it.
        std::string reply(REPLY_OPENING);
        appendJsonText(reply, result.value());
        reply += REPLY_CLOSING;
        return reply;
    }
    // Failure replies are small, so they are built as an object and serialized; errorEntry appears
    // only for catalogue messages.
    boost::json::object reply;
    reply["ok"] = false;
    reply["error"] = result.error();
    if (result.errorMessage())
        reply["errorEntry"] = messages::messageToJson(*result.errorMessage());
    return boost::json::serialize(reply);
}

}  // namespace

std::string CommandTable::call(std::string_view name, std::string_view argsText) const {
    // Empty text means no arguments: dispatch receives null, which passes as an empty record.
    if (argsText.empty())
        return replyRecord(dispatch(name, nullptr));
    boost::system::error_code ec;
    // Text nested deeper than hostJsonParseOptions allows is answered like malformed text, as
    // invalid args carrying the parser's message.
    const boost::json::value args = boost::json::parse(argsText, ec, {}, hostJsonParseOptions());
    if (ec)
        return replyRecord(
            CommandResult::failure("invalid args for command " + std::string(name) + ": " + ec.message()));
    return replyRecord(dispatch(name, args));
}

bool CommandTable::contains(std::string_view name) const {
    return commands_.find(name) != commands_.end();
}

std::vector<std::string> CommandTable::names() const {
    std::vector<std::string> out;
    out.reserve(commands_.size());
    for (const auto& [name, command] : commands_)
        out.push_back(name);
    return out;
}

}  // namespace sw::app
