/*
 * Derives the program's folders from whichever user folders the system reported, falling back to
 * another user folder or to the working directory; nothing here touches the disk.
 */
#include "app/AppFolders.h"

namespace sw::app {

std::filesystem::path AppFolders::applicationFolder(const UserFolders& user) {
    if (user.roamingData)
        return *user.roamingData / APP_IDENTIFIER;
    return ".";
}

std::filesystem::path AppFolders::logFolder(const UserFolders& user) {
    if (user.localData)
        return *user.localData / APP_IDENTIFIER / "logs";
    // Without local data the log goes straight into roaming data, with neither the identifier nor
    // a logs subfolder appended.
    if (user.roamingData)
        return *user.roamingData;
    return ".";
}

std::optional<std::filesystem::path> AppFolders::startupLogFolder(const UserFolders& user) {
    if (user.roamingData)
        return *user.roamingData / PRODUCT_NAME;
    return std::nullopt;
}

std::filesystem::path AppFolders::defaultOutputFolder(const UserFolders& user) {
    if (user.downloads)
        return *user.downloads / PRODUCT_NAME;
    if (user.home)
        return *user.home / PRODUCT_NAME;
    return std::filesystem::path(".") / PRODUCT_NAME;
}

}  // namespace sw::app
