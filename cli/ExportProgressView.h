#pragma once

#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "engine/export/ExportRunner.h"

namespace sw::cli {

// Shows an export's progress on standard error: on a terminal, a bar per running channel and one
// for the whole run, with messages done and their rate, redrawn a few times a second; otherwise
// one plain line per finished channel.
class ExportProgressView {
  public:
    explicit ExportProgressView(std::FILE* out);

    void update(const exporter::ExportProgress& progress);
    // Clears the bars before the final report.
    void finish();

  private:
    struct Channel {
        std::string name;
        double fraction = 0;
        std::uint64_t messages = 0;
        std::chrono::steady_clock::time_point started;
    };

    void redraw(double percent);
    std::string line(const std::string& name, double fraction, std::uint64_t messages, double seconds) const;

    std::FILE* out_;
    bool terminal_;
    std::mutex mutex_;
    std::map<std::string, Channel> running_;  // by channel id
    std::uint64_t finishedMessages_ = 0;
    std::size_t drawnLines_ = 0;
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace sw::cli
