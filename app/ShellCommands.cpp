#include "app/ShellCommands.h"

#include "app/PathExpansion.h"
#include "app/PathText.h"
#include "app/UserFolders.h"

namespace sw::app {
namespace json = boost::json;
namespace fs = std::filesystem;

namespace {

constexpr const char* DEFAULT_PICKER_TITLE = "选择输出位置";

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

CommandResult pickOutputPath(PlatformServices& platform, const json::object& args) {
    const json::value* title = args.if_contains("title");
    const std::string dialogTitle = title != nullptr && title->is_string()
                                        ? std::string(title->as_string())
                                        : std::string(DEFAULT_PICKER_TITLE);
    try {
        const auto chosen = platform.pickFolder(dialogTitle, pickerStart(args));
        if (!chosen)
            return CommandResult::success();
        return CommandResult::success(json::string(*chosen));
    } catch (const std::exception& e) {
        return CommandResult::failure(std::string("打开选择器失败: ") + e.what());
    }
}

}  // namespace

void openFolderOf(const fs::path& path, PlatformServices& platform) {
    fs::path folder = path;
    if (!isFolder(path) && path.has_parent_path())
        folder = path.parent_path();
    platform.openFolder(pathToText(folder));
}

void registerShellCommands(CommandTable& table, const AppServices& services) {
    PlatformServices& platform = services.platform;
    table.add("pick_output_path", {{"title", ArgType::String, true}, {"defaultPath", ArgType::String, true}},
              [&platform](const json::object& args) { return pickOutputPath(platform, args); });
    table.add("reveal_in_folder", {{"path", ArgType::String}}, [&platform](const json::object& args) {
        const fs::path path = expandUserPath(args.at("path").as_string(), UserFolders::fromSystem());
        if (!platform.revealItem(pathToText(path)))
            return CommandResult::failure("打开文件夹失败: the file manager could not be started");
        return CommandResult::success();
    });
    table.add("open_dir", {{"path", ArgType::String}}, [&platform](const json::object& args) {
        openFolderOf(expandUserPath(args.at("path").as_string(), UserFolders::fromSystem()), platform);
        return CommandResult::success();
    });
}

}  // namespace sw::app
