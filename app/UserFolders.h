#pragma once

#include <filesystem>
#include <optional>

namespace sw::app {

// The current user's folders as the operating system reports them; each may be unknown.
//
// Linux follows the XDG base-directory rules: downloads is XDG_DOWNLOAD_DIR from
// $XDG_CONFIG_HOME/user-dirs.dirs (unknown when the file does not name it); roaming data is
// $XDG_CONFIG_HOME (default ~/.config), so the settings live in ~/.config/com.scrollwise.desktop;
// local data is $XDG_STATE_HOME (default ~/.local/state), because logs are state rather than
// configuration. Windows asks for the known folders; macOS uses ~/Downloads and
// ~/Library/Application Support for both kinds of application data.
struct UserFolders {
    std::optional<std::filesystem::path> home;
    std::optional<std::filesystem::path> downloads;
    std::optional<std::filesystem::path> roamingData;
    std::optional<std::filesystem::path> localData;

    // Asks the system afresh on every call, so a changed environment is seen at once.
    static UserFolders fromSystem();
};

}  // namespace sw::app
