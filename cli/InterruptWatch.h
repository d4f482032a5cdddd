#pragma once

#include <atomic>
#include <thread>

#include "engine/discord/Cancellation.h"

namespace sw::cli {

// While it lives, Ctrl-C and SIGTERM ask the running operation to stop: the handler only raises
// a flag, which a watcher thread turns into a cancellation.
class InterruptWatch {
  public:
    explicit InterruptWatch(discord::Cancellation& cancellation);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

  private:
    std::atomic<bool> done_{false};
    std::thread watcher_;
};

// Whether Ctrl-C or SIGTERM came while a watch lived.
bool wasInterrupted();

}  // namespace sw::cli
