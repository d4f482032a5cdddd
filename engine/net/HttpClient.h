#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/ProxySettings.h"

namespace sw::net {

// The browser identification every request carries unless the caller sets its own.
inline constexpr std::string_view DEFAULT_USER_AGENT =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/126.0.0.0 Safari/537.36";

struct HttpHeader {
    std::string name;
    std::string value;
};

// Progress a download must keep up: less than `minBytesPerSecond` for `window` counts as stalled.
struct StallLimit {
    long minBytesPerSecond = 1024;
    std::chrono::seconds window{30};
};

struct HttpRequest {
    std::string method = "GET";
    std::string url;
    // Sent in this order; a name may occur more than once.
    std::vector<HttpHeader> headers{};
    // Empty means no body.
    std::string body{};
    // Overrides the client's total time limit for this exchange (the connectivity probes use 8 s).
    std::optional<std::chrono::milliseconds> totalTimeout{};
    // For transfers of any length (downloads): no total time limit unless `totalTimeout` is set,
    // but the transfer fails once it stalls.
    std::optional<StallLimit> stallLimit{};
    // Off: a redirect comes back as the response, with its target in `redirectUrl`, so that a
    // caller can vet every hop before following it.
    bool followRedirects = true;
    // Ends the exchange once the final response's head has arrived; the body is never read.
    bool headOnly = false;
};

struct HttpResponse {
    int status = 0;
    // The header lines of the final response (after redirects), in arrival order, names as sent.
    std::vector<HttpHeader> headers;
    std::string body;
    // The absolute address a redirect points to, when redirects are not followed.
    std::string redirectUrl;

    // Last value of a header, the name compared without regard to ASCII case.
    std::optional<std::string> header(std::string_view name) const;
};

enum class HttpErrorKind {
    Transport,  // connection, TLS, time-out, redirect limit, malformed header
    BodyRead,   // the connection failed while the body was arriving
    Aborted,    // the caller's data sink asked to stop
};

// What went wrong, for callers that give their own verdict rather than the client's words.
enum class HttpFailureCause {
    None,
    TimedOut,        // the time limit, a connection time-out or a stalled download
    NotConnected,    // refused, unreachable, name resolution, proxy or TLS set-up failure
    ConnectionLost,  // the connection broke after it was made
    Other,
};

struct HttpResult {
    std::optional<HttpResponse> response;  // set when the exchange completed
    HttpErrorKind errorKind = HttpErrorKind::Transport;
    HttpFailureCause cause = HttpFailureCause::None;
    std::string error;  // the client's description of the failure when response is empty

    bool ok() const { return response.has_value(); }
};

// Receives the body in pieces; returning false aborts the transfer.
using BodySink = std::function<bool(std::string_view chunk)>;
// Hears, before the first piece of a body, the length that its response declares (Content-Length),
// when the body arrives as sent (not decoded from an encoding), so that a sink keeping the body
// can make room for it at once.
using DeclaredBodyLength = std::function<void(std::uint64_t length)>;

// The one HTTP client of the process: libcurl with connection reuse shared across threads,
// gzip announced and decoded, proxies from the environment, a built-in root certificate set.
// Every member is safe to call from any number of threads at once.
class HttpClient {
  public:
    struct Options {
        std::chrono::milliseconds connectTimeout{10'000};
        std::chrono::milliseconds totalTimeout{60'000};
        long maxRedirects = 10;
        std::string userAgent{DEFAULT_USER_AGENT};
        // Test seams, never set by the product: extra trusted CAs (PEM) and curl resolve overrides
        // ("host:port:address") so tests can point real host names at 127.0.0.1.
        std::vector<std::string> extraCaPem;
        std::vector<std::string> resolveOverrides;
        // Test seam: proxies to use instead of the ones the environment names.
        std::optional<ProxySettings> proxy;
    };

    HttpClient();
    explicit HttpClient(Options options);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // One exchange with the whole body in memory.
    HttpResult perform(const HttpRequest& request) const;
    // One exchange whose body goes to the sink as it arrives; the response's body stays empty.
    HttpResult perform(const HttpRequest& request, const BodySink& sink) const;
    HttpResult perform(const HttpRequest& request, const BodySink& sink,
                       const DeclaredBodyLength& declaredLength) const;
    // Several exchanges at once; results in the order of the requests.
    std::vector<HttpResult> performAll(std::span<const HttpRequest> requests) const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sw::net
