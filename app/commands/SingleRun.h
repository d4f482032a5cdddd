#pragma once

#include <memory>
#include <mutex>

#include "engine/discord/Cancellation.h"

namespace sw::app {

// The one run of a kind that may go on at a time (an export, a site build), and the signal that
// stops it.
class SingleRun {
  public:
    // The new run's cancellation; null while another run goes on.
    std::shared_ptr<discord::Cancellation> begin() {
        std::lock_guard lock(mutex_);
        if (running_) {
            return nullptr;
        }
        running_ = std::make_shared<discord::Cancellation>();
        return running_;
    }
    void end() {
        std::lock_guard lock(mutex_);
        running_.reset();
    }
    void cancel() {
        std::lock_guard lock(mutex_);
        if (running_) {
            running_->cancel();
        }
    }

    // Ends the run when it leaves scope, however it ends.
    struct Scope {
        SingleRun& run;
        ~Scope() { run.end(); }
    };

  private:
    std::mutex mutex_;
    std::shared_ptr<discord::Cancellation> running_;
};

}  // namespace sw::app
