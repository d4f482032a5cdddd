#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace sw::testing {

// A program a test starts, its standard output and error read through pipes. A child still
// running when the object goes is killed.
class ChildProcess {
  public:
    ChildProcess(const std::string& program, std::vector<std::string> arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The standard output up to the line holding the text (or its end).
    std::string outputUntil(const std::string& text);
    // The standard error up to its end.
    std::string errorOutput();

    // Sends the signal (0: none), waits, and answers the exit status, 128 + the signal for a
    // child the signal ended.
    int stop(int signal);

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    int err_ = -1;
};

}  // namespace sw::testing
