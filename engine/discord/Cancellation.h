#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "engine/messages/MessageError.h"

namespace sw::discord {

// A stop signal shared by every request and wait of one operation (an export run, say). Once
// cancelled, every wait made with it wakes at once and every request made with it stops before
// it is sent or retried. Safe to use from many threads at once.
class Cancellation {
  public:
    // Wakes every wait at once; later waits return immediately.
    void cancel();
    bool cancelled() const;

    // Blocks the calling thread for `duration` of real time or until cancelled, whichever comes
    // first. True when it was cancelled.
    bool waitFor(std::chrono::milliseconds duration) const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable woken_;
    bool cancelled_ = false;
};

// Raised by a request whose Cancellation fired before it finished.
class OperationCancelled : public messages::MessageError {
  public:
    OperationCancelled() : messages::MessageError(messages::Message("rest.cancelled")) {}
};

}  // namespace sw::discord
