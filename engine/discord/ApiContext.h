#pragma once

#include <chrono>
#include <functional>

#include "engine/discord/Clock.h"
#include "engine/discord/Endpoints.h"
#include "engine/net/HttpClient.h"

namespace sw::discord {

// What every Discord request needs from its surroundings: the process's HTTP client, where
// Discord lives, the clock, and the random part of retry back-offs. The HTTP client and the
// clock are borrowed and must outlive every client built from the context.
struct ApiContext {
    // Returns a random extra wait of 0 to 1000 ms; called from many threads at once.
    using Jitter = std::function<std::chrono::milliseconds()>;

    const net::HttpClient& http;
    Endpoints endpoints;
    Clock& clock = SystemClock::instance();
    Jitter jitter = randomJitter;

    // Uniformly random 0 to 999 ms, from a generator per thread.
    static std::chrono::milliseconds randomJitter();
};

}  // namespace sw::discord
