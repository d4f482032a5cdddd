/*
 * Implements the save_settings and load_settings commands around one settings file. Saving takes a
 * top-level string "token" out of the page's document and passes it to storeToken for the secret
 * store. It then blanks that token, serializes the document and writes it atomically, after
 * creating the settings folder. Loading reads the file, rejects text that is not UTF-8, and parses
 * it, reporting the line and column of any fault. It then fills a blank token back in from the
 * store. Both lambdas capture the same SecretStore by reference, so it must outlive the table's
 * commands.
 */
#include "app/SettingsCommands.h"

#include <algorithm>
#include <optional>

#include "app/AtomicFile.h"
#include "app/PathText.h"
#include "app/ReadWholeFile.h"
#include "app/SettingsFile.h"
#include "app/UserFolders.h"

namespace sw::app {
namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

// The reader's description of a fault, with the line and column where it stopped.
std::optional<std::string> parseDocument(std::string_view text, json::value& document) {
    json::stream_parser parser({}, hostJsonParseOptions());
    json::error_code error;
    // On failure, `consumed` counts the bytes read before the fault, and the position below is
    // worked out from it.
    const size_t consumed = parser.write(text.data(), text.size(), error);
    if (!error)
        parser.finish(error);
    if (!error) {
        document = parser.release();
        return std::nullopt;
    }
    const std::string_view read = text.substr(0, consumed);
    const size_t line = 1 + static_cast<size_t>(std::count(read.begin(), read.end(), '\n'));
    const size_t lineStart = read.rfind('\n');
    const size_t column = consumed - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
    return error.message() + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// Moves a remembered token into the store; an empty one (the user chose not to remember it, or
// forgot it) is erased from there. Answers what went wrong when the store would not do it.
std::optional<messages::Message> storeToken(SecretStore& secrets, const std::string& token) {
    std::string stored;
    const SecretLookup lookup = secrets.read(TOKEN_SECRET_KEY, stored);
    // A stored empty string counts as no token at all.
    const bool holdsToken = lookup == SecretLookup::Found && !stored.empty();
    if (token.empty()) {
        // A store that would not be read may still hold one: it is removed all the same.
        if (lookup == SecretLookup::Absent || (lookup == SecretLookup::Found && !holdsToken))
            return std::nullopt;
        // remove answers true only when no copy remains, so false means a token may still be kept.
        if (secrets.remove(TOKEN_SECRET_KEY))
            return std::nullopt;
        return messages::Message("host.tokenNotForgotten");
    }
    // An unchanged token costs no write; after an Unreadable lookup holdsToken is false, so the
    // token is written anyway.
    if (holdsToken && stored == token)
        return std::nullopt;
    if (secrets.write(TOKEN_SECRET_KEY, token))
        return std::nullopt;
    return messages::Message("host.tokenNotStored");
}

CommandResult saveSettings(SecretStore& secrets, const json::object& args) {
    // The path is worked out afresh from the system folders on every save.
    const fs::path path = SettingsFile::path(UserFolders::fromSystem());
    std::error_code error;
    // An existing folder is not an error here, so only a real failure stops the save.
    fs::create_directories(path.parent_path(), error);
    if (error)
        return CommandResult::failure(
            messages::Message("host.settingsFolderFailed", {{"detail", error.message()}}));

    // The value is copied, so blanking the token below leaves the caller's arguments untouched.
    json::value document = args.at("data");
    if (json::object* object = document.if_object()) {
        // Only a top-level string token is moved out; a token of any other type is written to the
        // file as it is.
        if (json::value* token = object->if_contains("token"); token != nullptr && token->is_string()) {
            // A refusal returns before anything is written, so the file keeps its earlier content
            // and the token stays out of it.
            if (auto refused = storeToken(secrets, std::string(token->get_string())))
                return CommandResult::failure(std::move(*refused));
            *token = "";
        }
    }
    const std::string text = SettingsFile::serialize(document);
    if (auto writeError = writeFileAtomically(path, text))
        return CommandResult::failure(
            messages::Message("host.settingsWriteFailed", {{"detail", writeError.message()}}));
    return CommandResult::success();
}

CommandResult loadSettings(SecretStore& secrets) {
    const fs::path path = SettingsFile::path(UserFolders::fromSystem());
    std::error_code error;
    // No file (or none that can be looked at) means nothing was saved yet.
    if (!fs::exists(path, error) || error)
        return CommandResult::success();

    std::string text;
    if (auto readError = readWholeFile(path, text))
        return CommandResult::failure(
            messages::Message("host.settingsReadFailed", {{"detail", readError.message()}}));
    // The text is checked for UTF-8 before parsing, so an encoding fault gets its own message
    // instead of a parse error.
    if (!isValidUtf8(text))
        return CommandResult::failure(messages::Message("host.settingsNotUtf8"));

    json::value document;
    if (auto parseError = parseDocument(text, document))
        return CommandResult::failure(
            messages::Message("host.settingsParseFailed", {{"detail", *parseError}}));
    // A document that is not an object is returned unchanged.
    if (json::object* object = document.if_object()) {
        json::value* token = object->if_contains("token");
        std::string stored;
        // Only an empty string token is refilled. A non-empty token in the file is kept, and an
        // Absent or Unreadable lookup leaves the "" the page will see.
        if (token != nullptr && token->is_string() && token->get_string().empty() &&
            secrets.read(TOKEN_SECRET_KEY, stored) == SecretLookup::Found)
            *token = stored;
    }
    return CommandResult::success(std::move(document));
}

}  // namespace

void registerSettingsCommands(CommandTable& table, const AppServices& services) {
    SecretStore& secrets = services.secrets;
    // "data" may be any JSON value; saveSettings treats only an object specially.
    table.add("save_settings", {{"data", ArgType::Any}},
              [&secrets](const json::object& args) { return saveSettings(secrets, args); });
    table.add("load_settings", {}, [&secrets](const json::object&) { return loadSettings(secrets); });
}

}  // namespace sw::app
