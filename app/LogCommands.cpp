/*
 * Registers two commands. write_log appends the page's line to the application log. open_log_dir
 * shows the log folder in the file manager and answers its path as text.
 */
#include "app/LogCommands.h"

#include "app/AppFolders.h"
#include "app/LogFile.h"
#include "app/PathText.h"
#include "app/ShellCommands.h"

namespace sw::app {
namespace json = boost::json;

void registerLogCommands(CommandTable& table, const AppServices& services) {
    table.add("write_log", {{"level", ArgType::String}, {"message", ArgType::String}},
              [](const json::object& args) {
                  LogFile::appendApplicationLine(UserFolders::fromSystem(), args.at("level").as_string(),
                                                 args.at("message").as_string());
                  return CommandResult::success();
              });
    // The handler keeps a reference, so the PlatformServices object must outlive the command
    // table.
    PlatformServices& platform = services.platform;
    table.add("open_log_dir", {}, [&platform](const json::object&) {
        const auto folder = AppFolders::logFolder(UserFolders::fromSystem());
        std::error_code ignored;
        // Created first so there is a folder to open before anything has been logged.
        std::filesystem::create_directories(folder, ignored);
        CommandResult opened = openFolderOf(folder, platform);
        if (!opened.ok())
            return opened;
        return CommandResult::success(json::string(pathToText(folder)));
    });
}

}  // namespace sw::app
