/*
 * Supplies the default retry jitter, uniformly 0 to 999 ms.
 */
#include "engine/discord/ApiContext.h"

#include <random>

namespace sw::discord {

std::chrono::milliseconds ApiContext::randomJitter() {
    // Each thread seeds its own generator once, so concurrent callers never share one.
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> distribution(0, 999);
    return std::chrono::milliseconds{distribution(generator)};
}

}  // namespace sw::discord
