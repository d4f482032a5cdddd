/*
 * Turns SIGINT and SIGTERM into a cancellation: the handler only sets an atomic flag, and a thread
 * polls it every 50 ms and cancels.
 */
#include "cli/InterruptWatch.h"

#include <chrono>
#include <csignal>

namespace sw::cli {

namespace {

// Never cleared, so once set a later watch cancels on its first check.
std::atomic<bool> interrupted{false};

extern "C" void onInterrupt(int) {
    interrupted.store(true);
}

}  // namespace

InterruptWatch::InterruptWatch(discord::Cancellation& cancellation) {
    std::signal(SIGINT, onInterrupt);
    std::signal(SIGTERM, onInterrupt);
    watcher_ = std::thread([this, &cancellation] {
        while (!done_.load()) {
            if (interrupted.load()) {
                cancellation.cancel();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    });
}

InterruptWatch::~InterruptWatch() {
    done_.store(true);
    watcher_.join();
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
}

bool wasInterrupted() {
    return interrupted.load();
}

}  // namespace sw::cli
