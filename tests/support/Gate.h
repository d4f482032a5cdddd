#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace sw::testing {

// Holds server handlers back until the test lets them go (or a safety limit passes), so that
// slow answers cost no real waiting once the test is over.
class Gate {
  public:
    void waitUpTo(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, limit, [&] { return open_; });
    }
    void open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
};

}  // namespace sw::testing
