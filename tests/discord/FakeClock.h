#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/discord/Clock.h"

namespace sw::discord::testing {

// Virtual time: sleeping records the wait and moves the clock on at once, so tests assert
// every wait exactly without spending it.
class FakeClock final : public Clock {
  public:
    explicit FakeClock(std::int64_t startMs = 1'700'000'000'000) : now_(startMs) {}

    std::int64_t nowMs() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }

    // A sleep whose cancellation has fired (before or inside the hook) ends without time passing.
    void sleepFor(std::chrono::milliseconds duration, const Cancellation* cancellation = nullptr) override {
        std::function<void()> hook;
        {
            std::lock_guard lock(mutex_);
            sleeps_.push_back(duration.count());
            hook = std::exchange(onNextSleep_, {});
        }
        // Runs before time moves on: whatever the hook does happens while this sleeper waits.
        if (hook) {
            hook();
        }
        if (cancellation != nullptr && cancellation->cancelled()) {
            return;
        }
        std::lock_guard lock(mutex_);
        now_ += duration.count();
    }

    void advance(std::int64_t ms) {
        std::lock_guard lock(mutex_);
        now_ += ms;
    }

    // Every sleep so far, in milliseconds, in the order they began.
    std::vector<std::int64_t> sleeps() const {
        std::lock_guard lock(mutex_);
        return sleeps_;
    }

    void clearSleeps() {
        std::lock_guard lock(mutex_);
        sleeps_.clear();
    }

    // Runs once, inside the next sleep, before the sleeper's time passes.
    void onNextSleep(std::function<void()> hook) {
        std::lock_guard lock(mutex_);
        onNextSleep_ = std::move(hook);
    }

  private:
    mutable std::mutex mutex_;
    std::int64_t now_;
    std::vector<std::int64_t> sleeps_;
    std::function<void()> onNextSleep_;
};

}  // namespace sw::discord::testing
