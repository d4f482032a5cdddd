#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>

#include "engine/discord/Clock.h"
#include "engine/discord/Endpoints.h"
#include "engine/discord/TokenLimits.h"
#include "engine/net/HttpClient.h"

namespace sw::discord {

// The most bytes of one answer's body, counted after gzip is decoded. A page of a hundred
// messages stays far below it; a larger answer is refused rather than held in memory.
inline constexpr std::size_t MAX_ANSWER_BYTES = std::size_t{32} << 20;
// The longest a one-attempt read waits for its answer.
inline constexpr std::chrono::milliseconds ONE_ATTEMPT_WAIT{20'000};

// What every Discord request needs from its surroundings: the process's HTTP client, where
// Discord lives, the clock, the random part of retry back-offs, and the rate limits learned per
// token. The HTTP client and the clock are borrowed and must outlive every client built from the
// context. A process keeps one context, so all its requests with one token share those limits.
struct ApiContext {
    // Returns a random extra wait of 0 to 1000 ms; called from many threads at once.
    using Jitter = std::function<std::chrono::milliseconds()>;

    const net::HttpClient& http;
    Endpoints endpoints;
    Clock& clock = SystemClock::instance();
    Jitter jitter = randomJitter;
    std::shared_ptr<TokenLimits> limits = std::make_shared<TokenLimits>();
    // Test seam: a smaller limit than MAX_ANSWER_BYTES.
    std::size_t maxAnswerBytes = MAX_ANSWER_BYTES;
    // How long a one-attempt read (the sign-in's, a channel lookup's) waits for Discord's answer:
    // someone is waiting in front of the screen.
    std::chrono::milliseconds oneAttemptWait = ONE_ATTEMPT_WAIT;

    // Uniformly random 0 to 999 ms, from a generator per thread.
    static std::chrono::milliseconds randomJitter();
};

}  // namespace sw::discord
