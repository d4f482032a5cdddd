/*
 * Reads whole files for test expectations and makes per-test folders under the system temporary
 * directory, removed on destruction.
 */
#include "support/TestFiles.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

namespace sw::testing {

std::optional<std::string> readFileIfAny(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A read error partway through gives nothing rather than partial bytes; an empty file reads as
    // an empty string.
    if (in.bad())
        return std::nullopt;
    return std::move(bytes).str();
}

std::string readFile(const std::filesystem::path& path) {
    return readFileIfAny(path).value_or("(unreadable: " + path.string() + ")");
}

TemporaryFolder::TemporaryFolder(std::string_view label) {
    static std::atomic<int> made{0};
    // The process id and a per-process counter keep names distinct across concurrent runs and
    // within one run.
    path_ =
        std::filesystem::temp_directory_path() / ("scrollwise-" + std::string(label) + "-" +
                                                  std::to_string(::getpid()) + "-" + std::to_string(made++));
    // Clears anything a killed run left under the same name, so the folder starts empty.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

}  // namespace sw::testing
