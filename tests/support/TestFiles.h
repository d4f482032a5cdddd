#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sw::testing {

// The file's bytes, or nothing when it cannot be read.
std::optional<std::string> readFileIfAny(const std::filesystem::path& path);

// The file's bytes; a file that cannot be read reads as "(unreadable: <path>)", which no
// expectation matches.
std::string readFile(const std::filesystem::path& path);

// A fresh, empty folder of its own for one test, removed with everything in it afterwards. The
// label names the suite in the folder's name, for whoever finds one left by a killed run.
class TemporaryFolder {
  public:
    explicit TemporaryFolder(std::string_view label = "test");
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const { return path_ / relative; }

  private:
    std::filesystem::path path_;
};

}  // namespace sw::testing
