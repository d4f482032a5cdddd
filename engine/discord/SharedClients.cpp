// The cache of shared clients, one per token, preference and token kind.
#include <algorithm>
#include <list>
#include <mutex>
#include <utility>

#include "engine/discord/DiscordApiClient.h"

namespace sw::discord {

namespace {

// The key joins token kind, preference and token with '|', so the token is always its last field,
// which clearForToken relies on.
std::string sharedKey(TokenKind kind, RateLimitPreference preference, std::string_view token) {
    std::string key(tokenKindName(kind));
    key += '|';
    key += preferenceName(preference);
    key += '|';
    key += token;
    return key;
}

// The shared clients, oldest use first.
struct SharedCache {
    std::mutex mutex;
    std::list<std::pair<std::string, std::shared_ptr<DiscordApiClient>>> entries;
};

// A function-local static is initialised once, thread-safely, on first use.
SharedCache& sharedCache() {
    static SharedCache cache;
    return cache;
}

}  // namespace

std::shared_ptr<DiscordApiClient> DiscordApiClient::sharedFor(std::shared_ptr<const ApiContext> context,
                                                              const std::string& token,
                                                              RateLimitPreference preference,
                                                              TokenKind tokenKind) {
    const std::string key = sharedKey(tokenKind, preference, token);
    SharedCache& cache = sharedCache();
    std::lock_guard lock(cache.mutex);
    // The search is linear. After any call returns, the list holds at most SHARED_MAX entries.
    const auto found = std::ranges::find(cache.entries, key, &decltype(cache.entries)::value_type::first);
    // A client is reused only if it was built for this same ApiContext; otherwise the old entry is
    // dropped and a client for the new context takes its place. Callers still holding the old
    // client keep it alive through their shared_ptr.
    if (found != cache.entries.end() && found->second->context_ == context) {
        // A hit becomes the most recently used entry.
        cache.entries.splice(cache.entries.end(), cache.entries, found);
        return cache.entries.back().second;
    }
    if (found != cache.entries.end()) {
        cache.entries.erase(found);
    }
    cache.entries.emplace_back(
        key, std::make_shared<DiscordApiClient>(std::move(context), token, preference, tokenKind));
    // New and reused entries go to the back, so eviction from the front drops the least recently
    // used.
    while (cache.entries.size() > SHARED_MAX) {
        cache.entries.pop_front();
    }
    return cache.entries.back().second;
}

void DiscordApiClient::clearForToken(std::string_view token) {
    const std::string suffix = "|" + std::string(token);
    SharedCache& cache = sharedCache();
    std::lock_guard lock(cache.mutex);
    // Drops every kind and preference of this token by matching the key's trailing "|token".
    cache.entries.remove_if([&](const auto& entry) { return entry.first.ends_with(suffix); });
}

void DiscordApiClient::clearAll() {
    SharedCache& cache = sharedCache();
    std::lock_guard lock(cache.mutex);
    cache.entries.clear();
}

}  // namespace sw::discord
