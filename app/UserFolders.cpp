/*
 * Builds UserFolders from the running system each time fromSystem is called. Windows asks the
 * shell for its known folders, and macOS derives every folder from the home folder. Other systems
 * follow the XDG rules: the config and state homes come from the environment with home-based
 * defaults, and downloads is read from user-dirs.dirs. A folder the system cannot supply stays
 * empty, and folders built from the home folder stay empty when it is unknown.
 */
#include "app/UserFolders.h"

#include <cstdlib>
#include <string>
#include <string_view>

#ifdef _WIN32
#include <knownfolders.h>
#include <shlobj.h>
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>

#include <fstream>
#include <vector>
#endif

namespace sw::app {
namespace {

#ifdef _WIN32

std::optional<std::filesystem::path> knownFolder(const KNOWNFOLDERID& id) {
    PWSTR raw = nullptr;
    std::optional<std::filesystem::path> folder;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &raw)))
        folder = std::filesystem::path(raw);
    // The shell's buffer is freed whether or not the call succeeded, as that API requires; the
    // path has already been copied out of it.
    CoTaskMemFree(raw);
    return folder;
}

#else

std::optional<std::filesystem::path> absoluteFromEnv(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one are both treated as absent.
    if (value == nullptr || *value == '\0')
        return std::nullopt;
    std::filesystem::path path(value);
    if (!path.is_absolute())
        return std::nullopt;  // relative values are invalid by the XDG rules
    return path;
}

std::optional<std::filesystem::path> homeFolder() {
    // $HOME takes precedence; the password database is asked only when it is unset, empty or
    // relative.
    if (auto home = absoluteFromEnv("HOME"))
        return home;
    // sysconf may answer -1 when the system sets no limit, so 16384 bytes are used instead.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    // getpwuid_r returns 0 with `found` null when the user has no entry, so both results are
    // checked.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || *found->pw_dir == '\0')
        return std::nullopt;
    return std::filesystem::path(found->pw_dir);
}

#endif

#if !defined(_WIN32) && !defined(__APPLE__)

// One line of user-dirs.dirs: XDG_DOWNLOAD_DIR="$HOME/Downloads". The format allows only a
// path relative to $HOME or an absolute path, in double quotes.
std::optional<std::filesystem::path> downloadsFromUserDirs(const std::filesystem::path& configHome,
                                                           const std::filesystem::path& home) {
    // A missing file leaves the stream failed, so the loop never runs and the result stays empty.
    std::ifstream in(configHome / "user-dirs.dirs");
    std::string line;
    std::optional<std::filesystem::path> result;
    constexpr std::string_view key = "XDG_DOWNLOAD_DIR=";
    // Every line is read to the end, so a later valid XDG_DOWNLOAD_DIR replaces an earlier one.
    while (std::getline(in, line)) {
        std::string_view rest(line);
        while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t'))
            rest.remove_prefix(1);
        if (!rest.starts_with(key))
            continue;
        rest.remove_prefix(key.size());
        if (rest.size() < 2 || rest.front() != '"')
            continue;
        // The value ends at the next double quote after the opening one; a line without it is
        // skipped.
        const size_t close = rest.find('"', 1);
        if (close == std::string_view::npos)
            continue;
        std::string value;
        // A backslash is dropped and the character after it kept, so \$ yields $.
        for (size_t i = 1; i < close; ++i) {
            if (rest[i] == '\\' && i + 1 < close)
                ++i;
            value += rest[i];
        }
        constexpr std::string_view homeVar = "$HOME";
        // "$HOME/Downloads" becomes home / "Downloads", while "$HOME" or "$HOME/" becomes the home
        // folder itself.
        if (std::string_view(value).starts_with(homeVar)) {
            std::string_view tail = std::string_view(value).substr(homeVar.size());
            while (tail.starts_with('/'))
                tail.remove_prefix(1);
            result = tail.empty() ? home : home / tail;
        } else if (!value.empty() && value.front() == '/') {
            result = std::filesystem::path(value);
        }
    }
    return result;
}

#endif

}  // namespace

UserFolders UserFolders::fromSystem() {
    UserFolders folders;
#ifdef _WIN32
    // Each known folder is asked for separately, so one failure leaves only that folder empty.
    folders.home = knownFolder(FOLDERID_Profile);
    folders.downloads = knownFolder(FOLDERID_Downloads);
    folders.roamingData = knownFolder(FOLDERID_RoamingAppData);
    folders.localData = knownFolder(FOLDERID_LocalAppData);
#elif defined(__APPLE__)
    folders.home = homeFolder();
    if (folders.home) {
        folders.downloads = *folders.home / "Downloads";
        folders.roamingData = *folders.home / "Library" / "Application Support";
        // macOS keeps both kinds of application data in the same folder.
        folders.localData = folders.roamingData;
    }
#else
    folders.home = homeFolder();
    folders.roamingData = absoluteFromEnv("XDG_CONFIG_HOME");
    if (!folders.roamingData && folders.home)
        folders.roamingData = *folders.home / ".config";
    folders.localData = absoluteFromEnv("XDG_STATE_HOME");
    if (!folders.localData && folders.home)
        folders.localData = *folders.home / ".local" / "state";
    // Downloads is known only when user-dirs.dirs names it; no ~/Downloads default is assumed.
    if (folders.roamingData && folders.home)
        folders.downloads = downloadsFromUserDirs(*folders.roamingData, *folders.home);
#endif
    return folders;
}

}  // namespace sw::app
