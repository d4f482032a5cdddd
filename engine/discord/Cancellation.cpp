/*
 * Implements the shared stop flag: cancel sets it and wakes every waiter.
 */
#include "engine/discord/Cancellation.h"

namespace sw::discord {

void Cancellation::cancel() {
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    woken_.notify_all();
}

bool Cancellation::cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

bool Cancellation::waitFor(std::chrono::milliseconds duration) const {
    std::unique_lock lock(mutex_);
    // The predicate returns true at once when already cancelled and ignores spurious wakeups.
    return woken_.wait_for(lock, duration, [this] { return cancelled_; });
}

}  // namespace sw::discord
