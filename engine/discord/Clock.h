#pragma once

#include <chrono>
#include <cstdint>

#include "engine/discord/Cancellation.h"

namespace sw::discord {

// Wall-clock time and waiting, behind an interface so rate-limit logic can be exercised
// without real waits.
class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds since 1970-01-01T00:00:00Z.
    virtual std::int64_t nowMs() const = 0;
    // Waits for `duration`, or less when `cancellation` (if any) fires meanwhile.
    virtual void sleepFor(std::chrono::milliseconds duration, const Cancellation* cancellation = nullptr) = 0;
};

// The real clock: system time and a blocking sleep of the calling thread that a cancellation
// wakes at once.
class SystemClock final : public Clock {
  public:
    std::int64_t nowMs() const override;
    void sleepFor(std::chrono::milliseconds duration, const Cancellation* cancellation = nullptr) override;

    // One instance serves the whole process; it has no state.
    static SystemClock& instance();
};

}  // namespace sw::discord
