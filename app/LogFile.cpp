/*
 * Formats log lines and appends them to files in the log folders. Both public calls build one
 * complete line and pass it to appendLine. appendLine creates the folder, rotates an oversized
 * file, then writes the line with one append-mode write. Only application lines are escaped and
 * cut.
 */
#include "app/LogFile.h"

#include <fcntl.h>

#include <chrono>
#include <string>

#include "app/AppFolders.h"

#ifdef _WIN32
#include <io.h>
#include <sys/stat.h>
#else
#include <unistd.h>
#endif

namespace sw::app {
namespace fs = std::filesystem;

namespace {

constexpr const char* LOG_FILE_NAME = "scrollwise.log";
constexpr const char* OLD_LOG_FILE_NAME = "scrollwise.log.1";
// Past this size the log starts afresh, the previous one kept beside it.
constexpr std::uintmax_t ROTATE_AT = 10 << 20;
constexpr size_t MAX_MESSAGE = 64 * 1024;

// One log line per message, whatever the message holds: line breaks and other control
// characters are written as escapes, and a very long message is cut (at a character boundary).
void appendEscaped(std::string& line, std::string_view text) {
    if (text.size() > MAX_MESSAGE) {
        // Steps back over UTF-8 continuation bytes (10xxxxxx) so the cut falls before a
        // character's first byte. The shortened text is at most MAX_MESSAGE, so the recursion goes
        // one level deep.
        size_t cut = MAX_MESSAGE;
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
            --cut;
        appendEscaped(line, text.substr(0, cut));
        line += " …(" + std::to_string(text.size() - cut) + " more bytes)";
        return;
    }
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\n') {
            line += "\\n";
        } else if (c == '\r') {
            line += "\\r";
        } else if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
            static constexpr char HEX[] = "0123456789abcdef";
            line += "\\x";
            line += HEX[byte >> 4];
            line += HEX[byte & 0x0F];
        } else {
            line += c;
        }
    }
}

void rotateIfLarge(const fs::path& file) {
    std::error_code error;
    // On error file_size returns the largest uintmax_t, which would pass the comparison. The error
    // test keeps that from triggering a rename.
    if (fs::file_size(file, error) >= ROTATE_AT && !error)
        fs::rename(file, file.parent_path() / OLD_LOG_FILE_NAME, error);
}

void appendLine(const fs::path& folder, const std::string& line) {
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    const fs::path file = folder / LOG_FILE_NAME;
    // Both logs come through here, so the start-up log rotates the same way.
    rotateIfLarge(file);
#ifdef _WIN32
    const int fd = _wopen(file.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                          _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return;
    _write(fd, line.data(), static_cast<unsigned>(line.size()));
    _close(fd);
#else
    // O_CLOEXEC, like _O_NOINHERIT above, keeps the descriptor out of child processes.
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    [[maybe_unused]] const auto written = ::write(fd, line.data(), line.size());
    ::close(fd);
#endif
}

}  // namespace

void LogFile::appendApplicationLine(const UserFolders& folders, std::string_view level,
                                    std::string_view message) {
    std::string line = "[";
    appendEscaped(line, level.substr(0, 32));
    line += "] ";
    appendEscaped(line, message);
    line += "\n";
    appendLine(AppFolders::logFolder(folders), line);
}

void LogFile::appendStartupLine(const UserFolders& folders, std::string_view text) {
    const auto folder = AppFolders::startupLogFolder(folders);
    if (!folder)
        return;
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    // A clock set before 1970 is written as 0. The text itself is written as given, without
    // escaping.
    std::string line = "[" + std::to_string(seconds > 0 ? seconds : 0) + "] ";
    line.append(text).append("\n");
    appendLine(*folder, line);
}

}  // namespace sw::app
