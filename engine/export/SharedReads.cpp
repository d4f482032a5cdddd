/*
 * Caches one shared future per key under the mutex. The caller that inserts a key runs the read
 * outside the lock. Every caller, earlier or later, blocks on that same future for its value or
 * its exception.
 */
#include "engine/export/SharedReads.h"

namespace sw::exporter {

std::any SharedReads::getAny(const std::string& key, const std::function<std::any()>& read) {
    std::promise<std::any> promise;
    std::shared_future<std::any> answer;
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        auto found = answers_.find(key);
        if (found == answers_.end()) {
            answer = promise.get_future().share();
            answers_.emplace(key, answer);
            first = true;
        } else {
            answer = found->second;
        }
    }
    // The read runs unlocked, so other keys are not held up. A thrown failure is stored and stays
    // cached, and every waiter rethrows it.
    if (first) {
        try {
            promise.set_value(read());
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
    }
    return answer.get();
}

}  // namespace sw::exporter
