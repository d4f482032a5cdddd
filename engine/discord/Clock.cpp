/*
 * Implements the real clock: epoch milliseconds from the system clock, and a sleep that blocks the
 * thread or waits on a cancellation so it can end early.
 */
#include "engine/discord/Clock.h"

#include <thread>

namespace sw::discord {

std::int64_t SystemClock::nowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

void SystemClock::sleepFor(std::chrono::milliseconds duration, const Cancellation* cancellation) {
    // Zero or negative durations return at once.
    if (duration.count() <= 0) {
        return;
    }
    if (cancellation != nullptr) {
        cancellation->waitFor(duration);
    } else {
        std::this_thread::sleep_for(duration);
    }
}

SystemClock& SystemClock::instance() {
    static SystemClock clock;
    return clock;
}

}  // namespace sw::discord
