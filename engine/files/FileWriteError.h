#pragma once

#include <stdexcept>
#include <string>
#include <system_error>

namespace sw::files {

// A file that could not be written or put in place. what() says which file and why; cause() is
// the system's error, when there was one.
class FileWriteError : public std::runtime_error {
  public:
    // "{action}: {the cause's message}"
    FileWriteError(const std::string& action, std::error_code cause)
        : std::runtime_error(action + ": " + cause.message()), cause_(cause) {}
    explicit FileWriteError(const std::string& what) : std::runtime_error(what) {}

    std::error_code cause() const { return cause_; }

  private:
    std::error_code cause_;
};

}  // namespace sw::files
