#pragma once

#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>

#include "engine/net/HttpClient.h"

namespace sw::exporter {

// Answers of reads that every channel of one run makes alike (the category, the guild and its
// roles), asked for once per run: the channels of one guild would otherwise queue behind each
// other in the same rate-limit bucket for the same answer. A read in flight is waited for, not
// repeated. Safe to use from many threads at once.
class SharedReads {
  public:
    using Fetch = std::function<net::HttpResponse()>;

    // The answer for `endpoint`, fetched by the first caller; a failure it raised is raised to
    // every caller.
    net::HttpResponse get(const std::string& endpoint, const Fetch& fetch);

  private:
    std::mutex mutex_;
    std::map<std::string, std::shared_future<net::HttpResponse>> answers_;
};

}  // namespace sw::exporter
