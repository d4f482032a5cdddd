#pragma once

#include <any>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>

namespace sw::exporter {

// Answers of reads that every channel of one run makes alike (the category, the guild and its
// roles), asked for once per run: the channels of one guild would otherwise queue behind each
// other in the same rate-limit bucket for the same answer. A read in flight is waited for, not
// repeated. Safe to use from many threads at once.
class SharedReads {
  public:
    // The record read under `key`, read by the first caller; a failure it raised is raised to
    // every caller. One key always reads the same type of record.
    template <typename Record>
    Record get(const std::string& key, const std::function<Record()>& read) {
        return std::any_cast<Record>(getAny(key, [&] { return std::any(read()); }));
    }

  private:
    std::any getAny(const std::string& key, const std::function<std::any()>& read);

    std::mutex mutex_;
    std::map<std::string, std::shared_future<std::any>> answers_;
};

}  // namespace sw::exporter
