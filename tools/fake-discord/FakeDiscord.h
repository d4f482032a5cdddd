#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "tools/fake-discord/FakeGateway.h"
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

// Gateway events are logged too, with the method "GATEWAY", the path "/gateway/<event>" (see
// GatewayEvent), its detail as the query and a close's code as the status.
struct LoggedRequest {
    std::string origin;               // the host asked: origin() or mediaOrigin()
    std::string method, path, query;  // path without query, as sent; query without '?'
    std::vector<std::pair<std::string, std::string>> headers;
    std::chrono::steady_clock::time_point at;
    int status = 0;          // of the answer (500 for a dropped connection)
    std::string limitScope;  // a 429's x-ratelimit-scope ("user", "global", "shared"); "" from the edge
    std::string warning;     // set past Discord's invalid-request limit (see RateLimitConfig)
};

struct RateLimitConfig {  // per-route bucket emulation; off by default
    bool enabled = false;
    int limit = 50;  // requests per window per token and route bucket (route with channel or guild id)
    // Requests per window on the member route (/guilds/{id}/members/{user}, all users of a guild
    // in one bucket); 0 = `limit`.
    int memberLimit = 0;
    double resetAfterSeconds = 1.0;
    // Requests per second per token over all routes before a global 429; 0 = no global limit.
    int globalLimit = 0;
    // A hidden sub-limit: every Nth request to one route of one channel or guild, all tokens
    // together, gets a 429 of scope "shared" while the bucket still shows room; 0 = none.
    int sharedEvery = 0;
    double sharedRetryAfterSeconds = 1.0;
    // Every Nth rate-limited answer comes from the edge network: a 429 without body or headers; 0 = none.
    int edgeEvery = 0;
    // 401, 403 and 429 answers (not shared ones) per token before the request log warns; counted
    // even when the rest is off.
    int invalidRequestLimit = 10'000;
    double invalidRequestWindowSeconds = 600;

    // Discord as the realistic benchmarks meet it: 5 requests per 5 s per route bucket, 50 per second
    // in all, a shared 429 every 100th request to one resource, and every 10th 429 from the edge.
    static RateLimitConfig realistic() {
        RateLimitConfig config;
        config.enabled = true;
        config.limit = 5;
        config.resetAfterSeconds = 5.0;
        config.globalLimit = 50;
        config.sharedEvery = 100;
        config.edgeEvery = 10;
        return config;
    }
};

// Discord's REST API (under /api/v10) and CDN on one loopback origin, and its media host on a
// second, answering from a World.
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
    // Discord's media host, apart from the CDN (use with Endpoints::forOrigins): it serves the
    // CDN's files and GIF stickers, which the CDN refuses as Discord's does.
    std::string mediaOrigin() const;
    // The next responses.size() requests whose path starts with pathPrefix (e.g.
    // "/api/v10/channels/1/messages") get these answers in order, instead of the world's answer; then normal
    // service resumes. With exactPath, only requests to that very path (the listing, not the
    // paths below it) are answered so.
    void script(std::string pathPrefix, std::vector<ScriptedResponse> responses, bool exactPath = false);
    void setRateLimits(RateLimitConfig config);
    // The gateway, served on its own origin from start() on; GET /api/v10/gateway names it.
    void configureGateway(GatewayConfig config);
    std::string gatewayOrigin() const;  // "ws://127.0.0.1:<port>"
    // The channel's next `answers` thread searches get 202 "index not ready" (as the world
    // file's `search_not_ready` sets up); 0 answers makes the index ready.
    void setSearchNotReady(PendingSearch pending);
    // On (the default, unless the world file says `"signed_attachments": false`): attachment
    // addresses are signed anew on every fetch and the CDN refuses unsigned and expired ones.
    void setSignedAttachments(bool enabled);
    std::vector<LoggedRequest> requests() const;
    void clearRequests();
    // Keep only the last `count` requests in the log (default: all), so a long-running server stays
    // bounded; 0 keeps none.
    void setRequestLogLimit(std::size_t count);
    // Called with each warning as it first arises (the request log keeps it on every request).
    void onWarning(std::function<void(const std::string&)> handler);
    // Called with every request once it is answered, from the server's threads, one at a time.
    void onRequest(std::function<void(const LoggedRequest&)> handler);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sw::fake
