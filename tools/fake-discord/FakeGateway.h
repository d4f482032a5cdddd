#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "tools/fake-discord/World.h"

namespace sw::fake {

// How the gateway misbehaves, for tests of the client's defences; Normal behaves as Discord does.
enum class GatewayMisbehaviour {
    Normal,
    MalformedFrame,  // answers a member request with a frame that is not JSON
    OversizedFrame,  // answers it with a frame of several megabytes
    WrongNonce,      // answers with chunks for another request
    UnaskedUsers,    // answers with members nobody asked for, instead of those asked for
    Silent,          // never answers member requests (heartbeats still are)
};

// The gateway as Discord runs it, and the faults tests inject. Discord's own numbers by default.
struct GatewayConfig {
    bool refuse = false;  // refuse every WebSocket handshake (HTTP 503)
    // Drop the connection without a close frame when the Nth member request arrives (once per
    // server; 0 = never), so the client must resume.
    int dropAtRequest = 0;
    // Close with 4014 (disallowed intents) a member request from a session identified without the
    // GUILD_MEMBERS intent, as a Discord that demanded it would.
    bool requireMembersIntent = false;
    // Member requests per guild and connection per window before RATE_LIMITED; 0 = no limit.
    int memberRequestLimit = 0;
    double memberRequestWindowSeconds = 30;
    // Discord's: 120 sends per 60 s per connection, beyond which it closes with 4008.
    int sendLimit = 120;
    double sendWindowSeconds = 60;
    // Discord's: a client frame above 4096 bytes closes the connection with 4002.
    std::size_t maxClientFrameBytes = 4096;
    int heartbeatIntervalMs = 41250;
    // At most this many members per GUILD_MEMBERS_CHUNK.
    std::size_t chunkSize = 100;
    GatewayMisbehaviour misbehaviour = GatewayMisbehaviour::Normal;
};

// One gateway event as the request log keeps it: "connect", "identify", "resume", "heartbeat",
// "request-members" (detail: guild id, user count, nonce), "rate-limited", "close" (the server's,
// with its code), "client-close" (with the client's code), "drop" (the connection ended without a
// close) and "refuse".
struct GatewayEvent {
    std::string name;
    std::string detail;
    int code = 0;  // the close code of "close"
};

// Discord's gateway on its own loopback origin, serving the members of a World: hello, identify
// with the world's bot tokens, heartbeats and their acks, resume, Request Guild Members (opcode 8)
// answered with GUILD_MEMBERS_CHUNK events, RATE_LIMITED, and Discord's close codes.
class FakeGateway {
  public:
    FakeGateway(World world, std::function<void(const GatewayEvent&)> onEvent);
    ~FakeGateway();  // stops
    FakeGateway(const FakeGateway&) = delete;
    FakeGateway& operator=(const FakeGateway&) = delete;

    void start();                // binds a free port on 127.0.0.1 and serves on a thread
    void stop();                 // closes every connection
    std::string origin() const;  // "ws://127.0.0.1:<port>"
    void configure(GatewayConfig config);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sw::fake
