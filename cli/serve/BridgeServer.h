#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>

#include "app/CommandTable.h"
#include "cli/serve/ServerSentEvents.h"

namespace sw::serve {

// The page and its command bridge over HTTP on the loopback interface, for any browser on this
// machine. Only a page opened from the printed address can call commands: every call needs the
// run's secret, and requests naming another host (DNS rebinding) or coming from another origin
// (cross-site requests) are refused before anything else happens.
//
//   GET  /…                    the embedded page
//   POST /bridge/call/<name>   JSON arguments → {"ok":true,"value":…} | {"ok":false,"error":"…"}
//   GET  /bridge/events        server-sent events (host→page)
//
// Any local program can connect, so what a request may cost is bounded before it is checked: the
// size of its head, the time it takes to arrive and the number of open connections. When every
// connection is taken, a new one replaces the oldest that never showed the secret and is still
// waiting for its head, so connections left half-open cannot lock the page out. A body is read
// only once the request has passed the checks, and only up to its command's limit. Each
// answered request runs on a thread of its own, so slow commands and event streams never hold
// back other calls.
class BridgeServer {
  public:
    static constexpr char SECRET_HEADER[] = "X-Scrollwise-Secret";

    // The request line and header lines together.
    static constexpr std::size_t HEAD_LIMIT = 16 * 1024;
    // Arguments of a call; commands that carry a whole file get more.
    static constexpr std::size_t CALL_BODY_LIMIT = 1 << 20;
    static constexpr std::size_t FILE_BODY_LIMIT = std::size_t{256} << 20;
    static constexpr std::size_t MAX_EVENT_STREAMS = 8;

    struct Limits {
        std::size_t connections = 128;
        // For a request's head to arrive, and for an idle connection to begin its next request.
        // A browser on this machine sends its head at once.
        std::chrono::milliseconds headTime = std::chrono::seconds(5);
        // For the body of a checked request (a whole file for write_file).
        std::chrono::milliseconds bodyTime = std::chrono::seconds(30);
    };

    BridgeServer(const app::CommandTable& commands, ServerSentEvents& events, std::string secret);
    BridgeServer(const app::CommandTable& commands, ServerSentEvents& events, std::string secret,
                 Limits limits);
    ~BridgeServer();
    BridgeServer(const BridgeServer&) = delete;
    BridgeServer& operator=(const BridgeServer&) = delete;

    // Binds 127.0.0.1 on the port (0 picks a free one). False when the port cannot be had, in
    // use by another program included.
    bool bind(int port);
    int port() const { return port_; }
    // The address to open: the page, with the secret in the fragment (never sent to the server).
    std::string pageUrl() const;

    // Serves until stop() is called (from any thread or a signal-watching thread), then gives
    // requests still being answered a moment to finish. False when some are still running (a
    // long download, say): the server must then outlive them, so the caller leaves at once.
    bool run();
    void stop();

    // 32 bytes from the system's cryptographic generator, as hexadecimal text.
    static std::string newSecret();

  private:
    class Connection;
    struct Network;

    void acceptNext();
    // Makes room for a new connection; false when every open one has shown the secret or is busy.
    bool closeOldestStranger();
    // Counts a request being answered; false when the server is stopping.
    bool beginWork();
    void endWork();

    const app::CommandTable& commands_;
    ServerSentEvents& events_;
    std::string secret_;
    Limits limits_;
    int port_ = 0;
    std::atomic<std::size_t> connections_{0};
    std::atomic<std::size_t> eventStreams_{0};
    std::mutex workMutex_;
    std::condition_variable workDone_;
    std::size_t working_ = 0;
    bool stopping_ = false;
    // Last, so that its connections go before the counters they update.
    std::unique_ptr<Network> network_;
};

}  // namespace sw::serve
