/*
 * Counts 401, 403 and 429 answers per token in fixed windows that start at the first counted
 * answer, and produces a warning once a window's count passes the limit. configure replaces the
 * limit and window and forgets every count; both methods take the mutex, so calls from several
 * threads are serialised.
 */
#include "tools/fake-discord/InvalidRequests.h"

namespace sw::fake {

void InvalidRequests::configure(int limit, double windowSeconds) {
    std::lock_guard lock(mutex_);
    limit_ = limit;
    window_ = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(windowSeconds));
    windows_.clear();
}

std::optional<InvalidRequests::Warning> InvalidRequests::count(const std::string& who,
                                                               const std::string& account, int status,
                                                               bool sharedScope) {
    // Only 401, 403 and 429 count, and a 429 of the shared scope does not.
    if ((status != 401 && status != 403 && status != 429) || (status == 429 && sharedScope)) {
        return std::nullopt;
    }
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    auto& window = windows_[who];
    // Fixed, not sliding: with 10 minutes, answers at 9 and 11 minutes after the first fall in
    // different windows, the later one starting a new window at count 1.
    if (window.count == 0 || now >= window.endsAt) {
        window = {now + window_, 0};
    }
    // With a limit of 10,000, answers 1 to 10,000 pass silently, the 10,001st warns with first
    // true and every later one in the window warns with first false.
    if (++window.count <= limit_) {
        return std::nullopt;
    }
    // Whole seconds, truncated: a 90.5 s window is reported as 90.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(window_).count();
    return Warning{
        (account.empty() ? std::string("unknown tokens have") : "the token of user " + account + " has") +
            " had " + std::to_string(window.count) + " answers 401, 403 or 429 within " +
            std::to_string(seconds) + " s, past Discord's invalid-request limit of " +
            std::to_string(limit_) + ": Discord would now block this address for a while",
        window.count == limit_ + 1};
}

}  // namespace sw::fake
