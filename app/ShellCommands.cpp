#include "app/ShellCommands.h"

#include "app/OpenableFolder.h"
#include "app/PathExpansion.h"
#include "app/PathText.h"
#include "app/UserFolders.h"
#include "engine/messages/MessageCatalogue.h"

namespace sw::app {
namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

bool isFolder(const fs::path& path) {
    std::error_code error;
    return isUsableSystemPath(path) && fs::is_directory(path, error);
}

// The folder the chooser opens in: the given folder, else its parent; none when not given.
std::string pickerStart(const json::object& args) {
    const json::value* given = args.if_contains("defaultPath");
    if (given == nullptr || !given->is_string() || trimUnicodeWhiteSpace(given->as_string()).empty())
        return {};
    const fs::path expanded = expandUserPath(given->as_string(), UserFolders::fromSystem());
    if (isFolder(expanded))
        return pathToText(expanded);
    return pathToText(expanded.parent_path());
}

CommandResult pickOutputPath(PlatformServices& platform, const std::string& language,
                             const json::object& args) {
    const json::value* title = args.if_contains("title");
    const std::string dialogTitle =
        title != nullptr && title->is_string()
            ? std::string(title->as_string())
            : messages::wordMessage(messages::Message("host.pickerTitle"), language);
    try {
        const auto chosen = platform.pickFolder(dialogTitle, pickerStart(args));
        if (!chosen)
            return CommandResult::success();
        return CommandResult::success(json::string(*chosen));
    } catch (const std::exception& e) {
        return CommandResult::failure(messages::Message("host.pickerFailed", {{"detail", e.what()}}));
    }
}

// "…/run-me.sh/" names the file itself; without the trailing separators its parent is its folder.
fs::path withoutTrailingSeparators(const fs::path& path) {
    std::string text = path.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

}  // namespace

CommandResult folderNotOpened(const fs::path& folder) {
    return CommandResult::failure(messages::Message("host.folderNotOpened", {{"path", pathToText(folder)}}));
}

CommandResult openFolderOf(const fs::path& path, PlatformServices& platform) {
    const fs::path item = withoutTrailingSeparators(path);
    const fs::path folder = isFolder(item) || !item.has_parent_path() ? item : item.parent_path();
    // The system opener runs what it is given; only folders go to it, never a file. A folder that
    // does not exist is handed over all the same: the file manager shows its default view.
    if (isOpenableAsFolder(folder) && !platform.openFolder(pathToText(folder)))
        return folderNotOpened(folder);
    return CommandResult::success();
}

void registerShellCommands(CommandTable& table, const AppServices& services) {
    PlatformServices& platform = services.platform;
    table.add("pick_output_path", {{"title", ArgType::String, true}, {"defaultPath", ArgType::String, true}},
              [&platform, language = services.language](const json::object& args) {
                  return pickOutputPath(platform, language, args);
              });
    table.add("reveal_in_folder", {{"path", ArgType::String}}, [&platform](const json::object& args) {
        const fs::path path =
            withoutTrailingSeparators(expandUserPath(args.at("path").as_string(), UserFolders::fromSystem()));
        // Inside a file nothing can be shown, and the file is never handed to the opener; a
        // missing item is, and the file manager shows what it can.
        std::error_code error;
        const fs::path absolute = fs::absolute(path, error);
        if (!error && !isOpenableAsFolder(absolute.parent_path()))
            return CommandResult::success();
        if (!platform.revealItem(pathToText(path)))
            return folderNotOpened(error ? path.parent_path() : absolute.parent_path());
        return CommandResult::success();
    });
    table.add("open_dir", {{"path", ArgType::String}}, [&platform](const json::object& args) {
        return openFolderOf(expandUserPath(args.at("path").as_string(), UserFolders::fromSystem()), platform);
    });
}

}  // namespace sw::app
