/*
 * Loads every compiled-in JSON table once into a map keyed by language, then words messages from
 * it. wordMessage takes the text from the requested table, falls back to the reference table and
 * then to the bare id, and fills {name} placeholders from the message's arguments. Nested message
 * arguments are worded recursively in the same language. logText and operator<< always use the
 * reference wording.
 */
#include "engine/messages/MessageCatalogue.h"

#include <boost/json/parse.hpp>
#include <map>

#include "engine/messages/MessageTables.h"

namespace sw::messages {

namespace {

using Table = std::map<std::string, std::string, std::less<>>;

const std::map<std::string, Table, std::less<>>& tables() {
    // Built on the first call; a function-local static initializes once, even across threads. A
    // language listed twice merges into one table, and emplace keeps the first text for a repeated
    // id. A table that is not a JSON object of strings makes parse, as_object or as_string throw
    // out of that call.
    static const std::map<std::string, Table, std::less<>> loaded = [] {
        std::map<std::string, Table, std::less<>> result;
        for (const MessageTableSource& source : messageTableSources()) {
            Table& table = result[std::string(source.language)];
            const boost::json::value parsed = boost::json::parse(source.json);
            for (const auto& [id, text] : parsed.as_object()) {
                table.emplace(std::string(id), std::string(text.as_string()));
            }
        }
        return result;
    }();
    return loaded;
}

const std::string* findText(std::string_view language, std::string_view id) {
    const auto table = tables().find(language);
    if (table == tables().end()) {
        return nullptr;
    }
    const auto text = table->second.find(id);
    return text == table->second.end() ? nullptr : &text->second;
}

const MessageArgument* findArgument(const Message& message, std::string_view name) {
    for (const MessageArgument& argument : message.args) {
        if (argument.name == name) {
            return &argument;
        }
    }
    return nullptr;
}

}  // namespace

std::string wordMessage(const Message& message, std::string_view language) {
    const std::string* text = findText(language, message.id);
    if (text == nullptr) {
        text = findText(REFERENCE_LANGUAGE, message.id);
    }
    if (text == nullptr) {
        return message.id;
    }
    std::string worded;
    worded.reserve(text->size());
    std::size_t position = 0;
    while (position < text->size()) {
        const std::size_t open = text->find('{', position);
        // Example: "Hi {name}!" with name=Ann gives open=3 and close=8. "Hi " and then "Ann" are
        // appended, and position=9 continues with "!". With no '{', or a '{' that has no '}',
        // close is npos and the rest is copied as it stands.
        const std::size_t close = open == std::string::npos ? open : text->find('}', open + 1);
        if (close == std::string::npos) {
            worded.append(*text, position);
            break;
        }
        worded.append(*text, position, open - position);
        const MessageArgument* argument =
            findArgument(message, std::string_view(*text).substr(open + 1, close - open - 1));
        if (argument == nullptr) {
            // Unknown placeholder: the braces and the name inside them are copied unchanged.
            worded.append(*text, open, close + 1 - open);
        } else if (argument->message != nullptr) {
            // The recursion goes as deep as the message arguments are nested.
            worded += wordMessage(*argument->message, language);
        } else {
            worded += argument->text;
        }
        position = close + 1;
    }
    return worded;
}

std::string logText(const Message& message) {
    return message.id + ": " + wordMessage(message, REFERENCE_LANGUAGE);
}

std::ostream& operator<<(std::ostream& out, const Message& message) {
    return out << logText(message);
}

bool hasMessageTable(std::string_view language) {
    return tables().contains(language);
}

}  // namespace sw::messages
