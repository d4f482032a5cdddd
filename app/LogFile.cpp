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

void appendLine(const fs::path& folder, const std::string& line) {
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    const fs::path file = folder / LOG_FILE_NAME;
#ifdef _WIN32
    const int fd = _wopen(file.c_str(), _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                          _S_IREAD | _S_IWRITE);
    if (fd < 0)
        return;
    _write(fd, line.data(), static_cast<unsigned>(line.size()));
    _close(fd);
#else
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
    std::string line;
    line.reserve(level.size() + message.size() + 4);
    line.append("[").append(level).append("] ").append(message).append("\n");
    appendLine(AppFolders::logFolder(folders), line);
}

void LogFile::appendStartupLine(const UserFolders& folders, std::string_view text) {
    const auto folder = AppFolders::startupLogFolder(folders);
    if (!folder)
        return;
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
            .count();
    std::string line = "[" + std::to_string(seconds > 0 ? seconds : 0) + "] ";
    line.append(text).append("\n");
    appendLine(*folder, line);
}

}  // namespace sw::app
