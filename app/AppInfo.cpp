/*
 * Answers get_app_info with the build's version, the platform chosen at compile time, and two
 * folders that are looked up from the system afresh on each call.
 */
#include "app/AppInfo.h"

#include "app/AppFolders.h"
#include "app/PathText.h"

namespace sw::app {
namespace json = boost::json;

const char APP_VERSION[] = SCROLLWISE_VERSION;

const char* platformName() {
#if defined(_WIN32)
    return "windows";
#elif defined(__APPLE__)
    return "macos";
#else
    return "linux";
#endif
}

void registerAppInfoCommand(CommandTable& table, const AppServices& /*services*/) {
    table.add("get_app_info", {}, [](const json::object&) {
        const UserFolders folders = UserFolders::fromSystem();
        json::object info;
        info["version"] = APP_VERSION;
        info["defaultOutputPath"] = pathToText(AppFolders::defaultOutputFolder(folders));
        // An unknown home folder is answered as an empty string rather than left out.
        info["homeDir"] = folders.home ? pathToText(*folders.home) : std::string();
        info["platform"] = platformName();
        return CommandResult::success(std::move(info));
    });
}

}  // namespace sw::app
