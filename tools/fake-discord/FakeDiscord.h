#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/fake-discord/World.h"

namespace sw::fake {

struct ScriptedResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;  // extra headers, sent as given
    std::string body;                                          // sent as given (JSON text usually)
    std::chrono::milliseconds stall{0};                        // wait this long before answering
    bool dropConnection = false;                               // close the socket without any answer

    // Shorthands; designated initializers that leave members out trip -Wmissing-field-initializers.
    static ScriptedResponse answer(int status, std::string body = {},
                                   std::vector<std::pair<std::string, std::string>> headers = {}) {
        ScriptedResponse response;
        response.status = status;
        response.body = std::move(body);
        response.headers = std::move(headers);
        return response;
    }
    static ScriptedResponse stalled(std::chrono::milliseconds wait) {
        ScriptedResponse response;
        response.stall = wait;
        return response;
    }
    static ScriptedResponse dropped() {
        ScriptedResponse response;
        response.dropConnection = true;
        return response;
    }
};

struct LoggedRequest {
    std::string method, path, query;  // path without query, as sent; query without '?'
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::steady_clock::time_point at;
};

struct RateLimitConfig {  // per-route bucket emulation; off by default
    bool enabled = false;
    int limit = 50;  // requests per window per route bucket
    double resetAfterSeconds = 1.0;
    // Requests per second per token over all routes before a global 429; 0 = no global limit.
    int globalLimit = 0;
};

// Discord's REST API (under /api/v10) and CDN on one loopback origin, answering from a World.
class FakeDiscord {
  public:
    explicit FakeDiscord(World world);
    ~FakeDiscord();  // stops
    FakeDiscord(const FakeDiscord&) = delete;
    FakeDiscord& operator=(const FakeDiscord&) = delete;

    void start(int port = 0);  // binds 127.0.0.1 only; 0 = any free port; serves on a thread
    void stop();
    int port() const;
    std::string origin() const;  // "http://127.0.0.1:<port>"  (use with Endpoints::forOrigin)
    // The next responses.size() requests whose path starts with pathPrefix (e.g.
    // "/api/v10/channels/1/messages") get these answers in order, instead of the world's answer; then normal
    // service resumes.
    void script(std::string pathPrefix, std::vector<ScriptedResponse> responses);
    void setRateLimits(RateLimitConfig config);
    // The channel's next `answers` thread searches get 202 "index not ready" (as the world
    // file's `search_not_ready` sets up); 0 answers makes the index ready.
    void setSearchNotReady(PendingSearch pending);
    std::vector<LoggedRequest> requests() const;
    void clearRequests();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sw::fake
