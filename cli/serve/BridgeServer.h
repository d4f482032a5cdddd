#pragma once

#include <memory>
#include <string>

#include "app/CommandTable.h"
#include "cli/serve/ServerSentEvents.h"

namespace httplib {
class Server;
struct Request;
}  // namespace httplib

namespace sw::serve {

// The page and its command bridge over HTTP on the loopback interface, for any browser on this
// machine. Only a page opened from the printed address can call commands: every call needs the
// run's secret, and requests naming another host (DNS rebinding) or coming from another origin
// (cross-site requests) are refused before anything else happens.
//
//   GET  /…                    the embedded page
//   POST /bridge/call/<name>   JSON arguments → {"ok":true,"value":…} | {"ok":false,"error":"…"}
//   GET  /bridge/events        server-sent events (host→page)
class BridgeServer {
  public:
    static constexpr char SECRET_HEADER[] = "X-Scrollwise-Secret";

    BridgeServer(const app::CommandTable& commands, ServerSentEvents& events, std::string secret);
    ~BridgeServer();
    BridgeServer(const BridgeServer&) = delete;
    BridgeServer& operator=(const BridgeServer&) = delete;

    // Binds 127.0.0.1 on the port (0 picks a free one). False when the port cannot be had.
    bool bind(int port);
    int port() const { return port_; }
    // The address to open: the page, with the secret in the fragment (never sent to the server).
    std::string pageUrl() const;

    // Serves until stop() is called (from any thread or a signal-watching thread).
    void run();
    void stop();

    // 32 bytes from the system's cryptographic generator, as hexadecimal text.
    static std::string newSecret();

  private:
    bool allowedHost(const httplib::Request& request) const;
    bool allowedOrigin(const httplib::Request& request) const;
    bool hasSecret(const httplib::Request& request) const;
    void routes();

    const app::CommandTable& commands_;
    ServerSentEvents& events_;
    std::string secret_;
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
};

}  // namespace sw::serve
