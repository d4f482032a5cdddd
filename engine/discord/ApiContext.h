#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "engine/discord/Clock.h"
#include "engine/discord/Endpoints.h"
#include "engine/discord/TokenLimits.h"
#include "engine/net/HttpClient.h"

namespace sw::discord {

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

    // Uniformly random 0 to 999 ms, from a generator per thread.
    static std::chrono::milliseconds randomJitter();
};

}  // namespace sw::discord
