/*
 * Serves the embedded page, command calls and an event stream over HTTP on 127.0.0.1. One network
 * thread runs the io_context: it accepts connections, reads and checks each request head, and
 * reads the body only once the checks pass. Each checked request is then answered on a detached
 * thread, which posts the connection back to the network thread to read its next request. Open
 * connections are counted against a limit, and those waiting for a head are listed oldest first,
 * so one that never showed the secret can be closed to make room. A mutex-guarded count of
 * answering threads lets run() wait briefly for them when serving stops.
 */
#include "cli/serve/BridgeServer.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <list>
#include <optional>
#include <stdexcept>
#include <thread>

#include "page/embed/PageAssets.h"

namespace sw::serve {
namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Request = http::request<http::string_body>;

// How long an event stream may stay silent before a keep-alive comment is written to it.
constexpr auto KEEP_ALIVE = std::chrono::seconds(15);
// How long requests still running when the server stops get to finish.
constexpr auto STOP_GRACE = std::chrono::seconds(2);
// The listening address, and with the port one of the only two Host and Origin values accepted.
constexpr char LOOPBACK[] = "127.0.0.1";
constexpr std::string_view CALL_PREFIX = "/bridge/call/";
constexpr std::string_view EVENTS_PATH = "/bridge/events";

// What a route produces before it becomes an HTTP response; buildResponse adds the version,
// keep-alive and common headers.
struct Answer {
    http::status status = http::status::ok;
    std::string contentType = "text/plain; charset=utf-8";
    std::string body;
};

Answer plain(http::status status, std::string text) {
    return {status, "text/plain; charset=utf-8", std::move(text)};
}

// The target without its query: "/bridge/events?x=1" gives "/bridge/events".
std::string_view pathOf(const Request& request) {
    const std::string_view target = request.target();
    return target.substr(0, target.find('?'));
}

// An empty view when the field is absent, so a request without a Host fails the host check.
template <typename Name>
std::string_view headerValue(const Request& request, Name field) {
    const auto it = request.find(field);
    return it == request.end() ? std::string_view() : std::string_view(it->value());
}

// On every answer. No page of another site may show ours in a frame, where it could steer the
// user's clicks into commands that the page's secret authorises.
void setCommonHeaders(http::fields& headers) {
    headers.set("X-Content-Type-Options", "nosniff");
    headers.set("Referrer-Policy", "no-referrer");
    headers.set(http::field::cache_control, "no-store");
    headers.set("Content-Security-Policy", "frame-ancestors 'none'");
    headers.set("X-Frame-Options", "DENY");
}

// prepare_payload sets Content-Length from the body, so the client can tell where the answer ends
// on a kept-alive connection.
http::response<http::string_body> buildResponse(Answer answer, unsigned version, bool keepAlive) {
    http::response<http::string_body> response{answer.status, version};
    response.set(http::field::content_type, answer.contentType);
    setCommonHeaders(response);
    response.keep_alive(keepAlive);
    response.body() = std::move(answer.body);
    response.prepare_payload();
    return response;
}

}  // namespace

// One io_context with a concurrency hint of one; run() drives it on the calling thread, which is
// the network thread.
struct BridgeServer::Network {
    asio::io_context io{1};
    tcp::acceptor acceptor{io};
    // Connections waiting for a request head, the longest-waiting first; only the network thread
    // touches it. An entry of a connection already gone has expired.
    std::list<std::weak_ptr<Connection>> awaitingHead;
};

// One client connection. Its requests are read here on the network thread, within the head,
// body and time limits; a request that passes the checks is answered on a thread of its own,
// which hands the connection back for the next request when the answer is written.
class BridgeServer::Connection : public std::enable_shared_from_this<Connection> {
  public:
    // Each connection counts itself at once; holdsSlot_ makes the count drop exactly once, whether
    // in closeWhileAwaitingHead or in the destructor.
    Connection(BridgeServer& server, tcp::socket socket) : server_(server), stream_(std::move(socket)) {
        ++server_.connections_;
    }
    ~Connection() { releaseSlot(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // On the network thread.
    void readHead() {
        // A fresh parser for every request, since a Beast parser reads one message; the head
        // deadline also covers a kept-alive connection sitting idle before its next request.
        parser_.emplace();
        parser_->header_limit(HEAD_LIMIT);
        // The largest any command takes; the request's own limit is set once its head is checked.
        parser_->body_limit(FILE_BODY_LIMIT);
        stream_.expires_after(server_.limits_.headTime);
        auto& awaiting = server_.network_->awaitingHead;
        // Appended at the end so the list stays ordered by waiting time; the kept iterator lets
        // the entry be erased in constant time.
        awaitingEntry_ = awaiting.insert(awaiting.end(), weak_from_this());
        http::async_read_header(
            stream_, buffer_, *parser_,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHead(ec); });
    }

    bool hasShownSecret() const { return shownSecret_; }

    // On the network thread, while the connection waits for a head: ends it and frees its place
    // at once, before the aborted read comes back.
    void closeWhileAwaitingHead() {
        // Leaving the list first keeps closeOldestStranger from finding this connection again;
        // releasing the slot now lets the caller admit the new connection before this one's
        // aborted read comes back.
        leaveAwaitingList();
        stream_.close();
        releaseSlot();
    }

  private:
    void leaveAwaitingList() {
        if (awaitingEntry_) {
            // Reset after erasing, so a second call does nothing.
            server_.network_->awaitingHead.erase(*awaitingEntry_);
            awaitingEntry_.reset();
        }
    }

    void releaseSlot() {
        if (holdsSlot_) {
            holdsSlot_ = false;
            --server_.connections_;
        }
    }

    void onHead(beast::error_code ec) {
        // Off the list before anything else: a connection past its head can no longer be evicted.
        leaveAwaitingList();
        if (ec == http::error::header_limit)
            return refuse(plain(http::status::request_header_fields_too_large,
                                "The request's header is larger than Scrollwise accepts."));
        if (ec == http::error::body_limit)
            return refuse(tooLarge());
        if (ec)
            return;  // closed, timed out or not HTTP: the connection just ends
        const Request& request = parser_->get();
        if (auto refused = refusal(request))
            return refuse(std::move(*refused));
        // Reached only after refusal() has checked the secret, so the flag marks a connection that
        // proved it; it stays set for later requests and spares the connection from
        // closeOldestStranger.
        if (pathOf(request).starts_with("/bridge/"))
            shownSecret_ = true;
        const std::size_t limit = bodyLimit(request);
        // A declared length over the limit is refused before any body byte is read; a body without
        // a length is stopped by the parser's limit instead, which onRequest sees as body_limit.
        if (const auto length = parser_->content_length(); length && *length > limit)
            return refuse(tooLarge());
        parser_->body_limit(limit);
        stream_.expires_after(server_.limits_.bodyTime);
        http::async_read(stream_, buffer_, *parser_,
                         [self = shared_from_this()](beast::error_code readError, std::size_t) {
                             self->onRequest(readError);
                         });
    }

    void onRequest(beast::error_code ec) {
        if (ec == http::error::body_limit)
            return refuse(tooLarge());
        if (ec)
            return;
        // No deadline while answering: a command or an event stream may run as long as it needs.
        stream_.expires_never();
        // Refused while stopping: returning drops the last reference and the connection closes
        // unanswered.
        if (!server_.beginWork())
            return;
        try {
            std::thread([self = shared_from_this()]() mutable {
                BridgeServer& server = self->server_;
                self->answer();
                // The connection is released before endWork, so its destructor has updated the
                // server's counter before run() can see no work left and return.
                self.reset();
                server.endWork();
            }).detach();
        } catch (const std::system_error&) {
            // Undoes beginWork when no thread could be started, which std::thread reports with
            // std::system_error.
            server_.endWork();
            refuse(plain(http::status::service_unavailable, "Scrollwise is too busy; try again."));
        }
    }

    // On the request's own thread: nothing else touches the connection until it is handed back.
    void answer() {
        // Moves the request out of the parser; readHead emplaces a new one for the next request.
        Request request = parser_->release();
        if (request.method() == http::verb::get && pathOf(request) == EVENTS_PATH)
            return streamEvents(request);
        const bool keepAlive = request.keep_alive();
        auto response = buildResponse(route(request), request.version(), keepAlive);
        beast::error_code ec;
        http::write(stream_, response, ec);
        if (ec || !keepAlive) {
            // No readHead is posted, so the connection ends once this thread drops its reference.
            stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
            return;
        }
        // Posted, not called, because readHead changes awaitingHead, which only the network thread
        // may touch.
        asio::post(stream_.get_executor(), [self = shared_from_this()] { self->readHead(); });
    }

    Answer route(const Request& request) const {
        const std::string_view path = pathOf(request);
        if (request.method() == http::verb::post && path.starts_with(CALL_PREFIX)) {
            // Example: "/bridge/call/write_file" gives "write_file"; an empty name or one holding
            // another slash falls through to not found.
            const std::string_view name = path.substr(CALL_PREFIX.size());
            if (!name.empty() && name.find('/') == std::string_view::npos)
                return {http::status::ok, "application/json", server_.commands_.call(name, request.body())};
        } else if (request.method() == http::verb::get) {
            // Any other GET path is looked up among the embedded assets; every other method and
            // path gets 404.
            if (const auto asset = page::findPageAsset(path)) {
                const auto* bytes = reinterpret_cast<const char*>(asset->bytes.data());
                return {http::status::ok, std::string(asset->mimeType),
                        std::string(bytes, asset->bytes.size())};
            }
        }
        return plain(http::status::not_found, "Not found.");
    }

    void streamEvents(const Request& request) {
        beast::error_code ec;
        // Incremented before the check so two threads cannot both take the last place; the ninth
        // stream rolls its increment back and gets 503.
        if (++server_.eventStreams_ > MAX_EVENT_STREAMS) {
            --server_.eventStreams_;
            auto response = buildResponse(plain(http::status::service_unavailable,
                                                "Too many open event streams; close other Scrollwise tabs."),
                                          request.version(), false);
            http::write(stream_, response, ec);
            return;
        }
        // The stream ends with the connection, so no length and no chunking are needed.
        http::response<http::empty_body> head{http::status::ok, request.version()};
        head.set(http::field::content_type, "text/event-stream");
        setCommonHeaders(head);
        head.keep_alive(false);
        http::response_serializer<http::empty_body> serializer{head};
        http::write_header(stream_, serializer, ec);
        // next() gives no frames once the stream is closed, by closeAll or for falling behind, an
        // empty string when the wait times out, and the queued frames otherwise.
        const auto events = server_.events_.open();
        while (!ec) {
            const auto frames = events->next(KEEP_ALIVE);
            if (!frames)
                break;
            // A comment line keeps idle connections open and finds readers that went away.
            const std::string text = frames->empty() ? std::string(": keep-alive\n\n") : *frames;
            // A write error, such as from a reader that went away, ends the loop.
            asio::write(stream_, asio::buffer(text), ec);
        }
        // Unregistered and uncounted whatever ended the loop, before the connection is shut down.
        server_.events_.close(events);
        --server_.eventStreams_;
        stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    }

    // Answers a request that goes no further, then closes: its body, if any, is never read.
    void refuse(Answer answer) {
        // Without a parsed head the answer is HTTP/1.1; a 1.0 request is answered in 1.0 and any
        // other version in 1.1.
        const unsigned version = parser_ ? parser_->get().version() : 11;
        auto response = std::make_shared<http::response<http::string_body>>(
            buildResponse(std::move(answer), version == 10 ? 10 : 11, false));
        // The handler holds the shared response until the asynchronous write finishes, then shuts
        // the socket down whether or not the write succeeded.
        http::async_write(stream_, *response,
                          [self = shared_from_this(), response](beast::error_code, std::size_t) {
                              beast::error_code ignored;
                              self->stream_.socket().shutdown(tcp::socket::shutdown_both, ignored);
                          });
    }

    static Answer tooLarge() {
        return plain(http::status::payload_too_large, "The request is larger than Scrollwise accepts.");
    }

    std::optional<Answer> refusal(const Request& request) const {
        const std::string port = ":" + std::to_string(server_.port_);
        const std::string_view host = headerValue(request, http::field::host);
        if (host != LOOPBACK + port && host != "localhost" + port)
            return plain(http::status::misdirected_request,
                         "Scrollwise only answers on 127.0.0.1 or localhost.");
        // Without an Origin it is not a cross-origin browser request.
        if (request.find(http::field::origin) != request.end()) {
            const std::string_view origin = headerValue(request, http::field::origin);
            if (origin != std::string("http://") + LOOPBACK + port && origin != "http://localhost" + port)
                return plain(http::status::forbidden, "Requests from other sites are refused.");
        }
        if (pathOf(request).starts_with("/bridge/")) {
            const std::string_view given = headerValue(request, SECRET_HEADER);
            const std::string& secret = server_.secret_;
            // Lengths are compared first; CRYPTO_memcmp then takes the same time wherever the
            // bytes differ.
            if (given.size() != secret.size() ||
                CRYPTO_memcmp(given.data(), secret.data(), secret.size()) != 0)
                return plain(http::status::unauthorized,
                             "Open Scrollwise from the address that scrollwise-cli serve printed.");
        }
        return std::nullopt;
    }

    // Zero for everything but a call, so a GET or asset request that declares any body is refused
    // as too large.
    static std::size_t bodyLimit(const Request& request) {
        const std::string_view path = pathOf(request);
        if (request.method() != http::verb::post || !path.starts_with(CALL_PREFIX))
            return 0;
        return path.substr(CALL_PREFIX.size()) == "write_file" ? FILE_BODY_LIMIT : CALL_BODY_LIMIT;
    }

    BridgeServer& server_;
    beast::tcp_stream stream_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::optional<std::list<std::weak_ptr<Connection>>::iterator> awaitingEntry_;
    bool shownSecret_ = false;
    bool holdsSlot_ = true;
};

BridgeServer::BridgeServer(const app::CommandTable& commands, ServerSentEvents& events, std::string secret)
    : BridgeServer(commands, events, std::move(secret), Limits{}) {}

BridgeServer::BridgeServer(const app::CommandTable& commands, ServerSentEvents& events, std::string secret,
                           Limits limits)
    : commands_(commands),
      events_(events),
      secret_(std::move(secret)),
      limits_(limits),
      network_(std::make_unique<Network>()) {}

BridgeServer::~BridgeServer() = default;

std::string BridgeServer::newSecret() {
    // 32 bytes become 64 lowercase hexadecimal characters, high nibble first: byte 0xA7 gives
    // "a7".
    unsigned char bytes[32];
    if (RAND_bytes(bytes, sizeof bytes) != 1)
        throw std::runtime_error("the system's random generator failed");
    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : bytes) {
        text += HEX[byte >> 4];
        text += HEX[byte & 0x0f];
    }
    return text;
}

bool BridgeServer::bind(int port) {
    tcp::acceptor& acceptor = network_->acceptor;
    const tcp::endpoint endpoint(asio::ip::make_address_v4(LOOPBACK), static_cast<unsigned short>(port));
    beast::error_code ec;
    // Each step runs only if the previous one succeeded; on any failure the acceptor is closed
    // again.
    acceptor.open(endpoint.protocol(), ec);
    // Lets a restart take the port while old connections linger; a port another program listens
    // on stays refused (no SO_REUSEPORT, which would share it).
    if (!ec)
        acceptor.set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec)
        acceptor.bind(endpoint, ec);
    if (!ec)
        acceptor.listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
        acceptor.close(ec);
        return false;
    }
    // With port 0 the system picks the port; reading it back gives the real one for port() and
    // pageUrl().
    port_ = acceptor.local_endpoint().port();
    return true;
}

std::string BridgeServer::pageUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/#sw-secret=" + secret_;
}

void BridgeServer::acceptNext() {
    network_->acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
        // A closed acceptor means stop() ran: the handler returns without starting another accept.
        if (!network_->acceptor.is_open())
            return;
        // Past the limit, with no room to make, the connection is closed unanswered as the
        // socket goes.
        if (!ec && (connections_ < limits_.connections || closeOldestStranger()))
            std::make_shared<Connection>(*this, std::move(socket))->readHead();
        // Re-armed whether this connection was kept or dropped, so one refused or failed accept
        // does not end listening.
        acceptNext();
    });
}

// Walks the waiting list oldest first, dropping expired entries and skipping connections that
// showed the secret. Example: with a limit of 128 and 128 open, the oldest waiting stranger is
// closed, the count falls to 127 and the new connection brings it back to 128.
bool BridgeServer::closeOldestStranger() {
    auto& awaiting = network_->awaitingHead;
    for (auto it = awaiting.begin(); it != awaiting.end();) {
        const std::shared_ptr<Connection> connection = it->lock();
        if (!connection) {
            it = awaiting.erase(it);
        } else if (connection->hasShownSecret()) {
            ++it;
        } else {
            connection->closeWhileAwaitingHead();
            return true;
        }
    }
    return false;
}

// Blocks the calling thread, the network thread, until stop() stops the io_context.
bool BridgeServer::run() {
    acceptNext();
    network_->io.run();
    std::unique_lock lock(workMutex_);
    // Set under the mutex so beginWork refuses every request from now on; the wait then lasts at
    // most STOP_GRACE for working_ to reach zero.
    stopping_ = true;
    return workDone_.wait_for(lock, STOP_GRACE, [this] { return working_ == 0; });
}

void BridgeServer::stop() {
    // Event streams end first, so their answering threads leave next() and can finish within the
    // grace period.
    events_.closeAll();
    // The acceptor is closed on the network thread, which alone uses it, since stop() may be
    // called from any thread.
    asio::post(network_->io, [this] {
        beast::error_code ignored;
        network_->acceptor.close(ignored);
        network_->io.stop();
    });
}

bool BridgeServer::beginWork() {
    std::lock_guard lock(workMutex_);
    if (stopping_)
        return false;
    ++working_;
    return true;
}

void BridgeServer::endWork() {
    std::lock_guard lock(workMutex_);
    --working_;
    // Wakes run(), which checks whether working_ has reached zero.
    workDone_.notify_all();
}

}  // namespace sw::serve
