#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/messages/Message.h"

namespace sw::exporter {

// The files that every export into one media folder shares — the page's libraries and fonts and
// the emoji images — stored there once. One per export run, shared by its channels' downloaders,
// which may run at the same time.
class SharedAssetFiles {
  public:
    // Makes sure `path` holds its file: true when it was stored earlier in this run, when
    // `present` finds it already there, or when `store` stores it now. Another channel asking for
    // the same path meanwhile waits for this answer instead of fetching the file too. A failure
    // is not remembered, so a later call tries again; an exception passes through.
    bool ensure(const std::string& path, const std::function<bool()>& present,
                const std::function<bool()>& store);

    // A file of the page that could not be stored: the page then loads it from the network.
    void reportUnstored(const std::string& fileName);
    // One warning naming every file reported, or none.
    std::vector<messages::Message> warnings() const;

  private:
    mutable std::mutex mutex_;
    std::condition_variable settled_;
    std::set<std::string> stored_;
    std::set<std::string> storing_;
    std::set<std::string> unstored_;
};

}  // namespace sw::exporter
