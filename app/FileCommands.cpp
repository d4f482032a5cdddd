/*
 * Registers the file commands the page uses: writing a whole file, testing for a file or folder,
 * listing a folder, and reporting the default output and home folders. Each path argument is
 * expanded against the system's user folders and checked with isUsableSystemPath before use.
 * Writes go through writeFileAtomically after createParentFolder has made any missing parent
 * folders.
 */
#include "app/FileCommands.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "app/AppFolders.h"
#include "app/AtomicFile.h"
#include "app/PathExpansion.h"
#include "app/PathText.h"
#include "app/UserFolders.h"
#include "engine/net/Base64.h"

namespace sw::app {
namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

std::error_code invalidPath() {
    return std::make_error_code(std::errc::invalid_argument);
}

fs::path expandedArg(const json::object& args, const char* key) {
    return expandUserPath(args.at(key).as_string(), UserFolders::fromSystem());
}

// The file's bytes from `contentsBase64` (what the page sends) or from `contents`, an array of
// byte values; exactly one of the two.
std::optional<std::string> fileContents(const json::object& args, std::string& error) {
    const json::value* array = args.if_contains("contents");
    const json::value* base64 = args.if_contains("contentsBase64");
    // A key present as null counts as absent, matching the way the table handles optional
    // arguments.
    const bool hasArray = array != nullptr && !array->is_null();
    const bool hasBase64 = base64 != nullptr && !base64->is_null();
    // Neither or both is refused; e.g. an empty contents array sent alongside contentsBase64 still
    // counts as both.
    if (hasArray == hasBase64) {
        error = "invalid args for command write_file: give either contents or contentsBase64";
        return std::nullopt;
    }
    if (hasBase64) {
        net::Base64Decoded decoded = net::base64Decode(base64->as_string());
        // On bad Base64 the error text is set and the empty optional is returned as it is.
        if (!decoded.bytes)
            error = "invalid args `contentsBase64` for command `write_file`: " + decoded.error;
        return std::move(decoded.bytes);
    }
    std::string bytes;
    bytes.reserve(array->as_array().size());
    // The table already checked that every item is 0..255, so each one fits an unsigned char.
    for (const json::value& byte : array->as_array())
        bytes += static_cast<char>(byte.to_number<unsigned char>());
    return bytes;
}

CommandResult writeFile(const json::object& args) {
    std::string argumentError;
    const std::optional<std::string> bytes = fileContents(args, argumentError);
    if (!bytes)
        return CommandResult::failure(argumentError);
    const fs::path path = expandedArg(args, "path");
    if (auto error = createParentFolder(path))
        return CommandResult::failure(*error);
    // A path that isUsableSystemPath rejects is reported as an invalid-argument error in the same
    // host.writeFileFailed message.
    const std::error_code error =
        isUsableSystemPath(path) ? writeFileAtomically(path, *bytes) : invalidPath();
    if (error)
        return CommandResult::failure(messages::Message(
            "host.writeFileFailed", {{"path", pathToText(path)}, {"detail", error.message()}}));
    return CommandResult::success(json::string(pathToText(path)));
}

bool hasType(const json::object& args, fs::file_type type) {
    const fs::path path = expandedArg(args, "path");
    if (!isUsableSystemPath(path))
        return false;
    std::error_code error;
    // A path that cannot be examined answers false rather than failing; status follows symlinks,
    // so a link to a folder counts as a folder.
    return fs::status(path, error).type() == type && !error;
}

json::object directoryEntry(const fs::directory_entry& entry, std::error_code& error) {
    // symlink_status does not follow links, so a link to a folder is listed with isDir false.
    const bool isDir = entry.symlink_status(error).type() == fs::file_type::directory;
    json::object record;
    record["name"] = pathToText(entry.path().filename());
    record["path"] = pathToText(entry.path());
    record["isDir"] = isDir;
    return record;
}

CommandResult listDir(const json::object& args) {
    const fs::path path = expandedArg(args, "path");
    auto failure = [&](const std::error_code& error) {
        return CommandResult::failure(messages::Message(
            "host.readFolderFailed", {{"path", pathToText(path)}, {"detail", error.message()}}));
    };
    if (!isUsableSystemPath(path))
        return failure(invalidPath());
    std::error_code error;
    fs::directory_iterator it(path, error);
    if (error)
        return failure(error);
    std::vector<json::object> entries;
    // An error from opening, advancing or examining any entry ends the listing with one failure;
    // no partial list is returned.
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            return failure(error);
        entries.push_back(directoryEntry(*it, error));
        if (error)
            return failure(error);
    }
    if (error)
        return failure(error);
    // Folders first, then by the names' UTF-8 bytes (upper case before lower case).
    std::sort(entries.begin(), entries.end(), [](const json::object& a, const json::object& b) {
        // E.g. folder "zip" sorts before file "Apple", and file "B.txt" before "a.txt" because
        // 0x42 is less than 0x61.
        const bool aDir = a.at("isDir").as_bool(), bDir = b.at("isDir").as_bool();
        if (aDir != bDir)
            return aDir;
        return std::string_view(a.at("name").as_string()) < std::string_view(b.at("name").as_string());
    });
    json::array result;
    result.reserve(entries.size());
    for (auto& entry : entries)
        result.emplace_back(std::move(entry));
    return CommandResult::success(std::move(result));
}

}  // namespace

std::optional<messages::Message> createParentFolder(const fs::path& file) {
    const fs::path parent = file.parent_path();
    // A bare file name has no parent, so nothing is created and the file resolves against the
    // working directory.
    if (parent.empty())
        return std::nullopt;
    std::error_code error;
    // A parent that isUsableSystemPath rejects is not created; otherwise create_directories makes
    // every missing level and reports no error when the folder already exists.
    if (!isUsableSystemPath(parent))
        error = invalidPath();
    else
        fs::create_directories(parent, error);
    if (!error)
        return std::nullopt;
    return messages::Message("host.createFolderFailed",
                             {{"path", pathToText(parent)}, {"detail", error.message()}});
}

void registerFileCommands(CommandTable& table, const AppServices& /*services*/) {
    // Both content keys are optional to the table; fileContents enforces that exactly one of them
    // is given.
    table.add("write_file",
              {{"path", ArgType::String},
               {"contents", ArgType::ByteArray, true},
               {"contentsBase64", ArgType::String, true}},
              writeFile);
    table.add("file_exists", {{"path", ArgType::String}}, [](const json::object& args) {
        return CommandResult::success(hasType(args, fs::file_type::regular));
    });
    table.add("dir_exists", {{"path", ArgType::String}}, [](const json::object& args) {
        return CommandResult::success(hasType(args, fs::file_type::directory));
    });
    table.add("list_dir", {{"path", ArgType::String}}, listDir);
    table.add("get_default_output_path", {}, [](const json::object&) {
        return CommandResult::success(
            json::string(pathToText(AppFolders::defaultOutputFolder(UserFolders::fromSystem()))));
    });
    table.add("get_home_dir", {}, [](const json::object&) {
        const auto home = UserFolders::fromSystem().home;
        return CommandResult::success(json::string(home ? pathToText(*home) : std::string()));
    });
}

}  // namespace sw::app
