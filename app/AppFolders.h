#pragma once

#include <filesystem>
#include <optional>

#include "app/UserFolders.h"

namespace sw::app {

inline constexpr const char* APP_IDENTIFIER = "com.scrollwise.desktop";
inline constexpr const char* PRODUCT_NAME = "Scrollwise";

// The folders the program keeps its own files in, derived from the user folders.
struct AppFolders {
    // Roaming data / com.scrollwise.desktop: the settings file (and the owner-only secrets file).
    static std::filesystem::path applicationFolder(const UserFolders& user);
    // Local data / com.scrollwise.desktop / logs: the application log.
    static std::filesystem::path logFolder(const UserFolders& user);
    // Roaming data / Scrollwise: the start-up log; none when roaming data is unknown.
    static std::optional<std::filesystem::path> startupLogFolder(const UserFolders& user);
    // Downloads / Scrollwise, else home / Scrollwise, else ./Scrollwise. Never created here.
    static std::filesystem::path defaultOutputFolder(const UserFolders& user);
};

}  // namespace sw::app
