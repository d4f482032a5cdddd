/*
 * Holds one Discord gateway session used to fetch guild members. A private thread runs a
 * Boost.Asio io_context that connects, identifies or resumes, sends heartbeats and reconnects,
 * while callers on other threads block in request until their member chunks arrive. Those callers
 * share only ready_, failure_, pending_ and nonces_ with the connection thread, under mutex_, and
 * are woken through changed_. Each connection attempt bumps generation_, and every async callback
 * compares the generation it captured, so completions from an abandoned link are ignored. Outgoing
 * frames go through one queue that writes one frame at a time within a sliding rate window.
 */
#include "engine/discord/gateway/GatewayConnection.h"

#include <openssl/ssl.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <boost/json.hpp>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "engine/model/Parse.h"
#include "engine/net/RootCertificates.h"

namespace sw::discord::gateway {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace json = boost::json;
namespace ssl = asio::ssl;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using error_code = boost::system::error_code;
using SteadyClock = std::chrono::steady_clock;

namespace {

// The only intent sent when identifying.
constexpr std::int64_t GUILDS_INTENT = 1 << 0;
// A chunk count beyond this is not an answer to a request of a hundred users.
constexpr std::int64_t MAX_CHUNK_COUNT = 1000;
// How long shutDown lets a normal close handshake run before it stops the io_context anyway.
constexpr auto CLOSE_WAIT = std::chrono::seconds(2);
// Waiting callers wake at least this often to check cancellation and deadlines, even when nothing
// notifies them.
constexpr auto POLL = std::chrono::milliseconds(100);

// Close codes after which Discord wants no new attempt: the token, the intents or the shard are
// wrong, or Discord refuses the bot; and those that say our payloads were wrong.
bool endsForGood(int code) {
    // A close code listed here makes lost() fail the session; any other close leads to a
    // reconnect.
    switch (code) {
        case 4001:  // unknown opcode
        case 4002:  // decode error
        case 4003:  // not authenticated
        case 4004:  // authentication failed
        case 4005:  // already authenticated
        case 4010:  // invalid shard
        case 4011:  // sharding required
        case 4012:  // invalid API version
        case 4013:  // invalid intents
        case 4014:  // disallowed intents
            return true;
        default:
            return false;
    }
}

// One WebSocket, plain (loopback test servers) or over TLS (Discord).
class Link {
  public:
    using Done = std::function<void(error_code)>;
    virtual ~Link() = default;
    virtual void open(const tcp::resolver::results_type& hosts, const GatewayAddress& address,
                      std::chrono::milliseconds timeout, Done done) = 0;
    virtual void read(beast::flat_buffer& buffer, Done done) = 0;
    virtual void write(const std::string& text, Done done) = 0;
    virtual void close(Done done) = 0;
    virtual int closeCode() const = 0;
    virtual void abandon() = 0;  // cancels everything outstanding and closes the socket
};

template <typename Stream>
class WebSocketLink : public Link {
  public:
    template <typename... Args>
    WebSocketLink(std::size_t maxFrameBytes, Args&&... args) : ws_(std::forward<Args>(args)...) {
        // A message larger than this fails the read with message_too_big, which lost() turns into
        // a session failure.
        ws_.read_message_max(maxFrameBytes);
    }

    void open(const tcp::resolver::results_type& hosts, const GatewayAddress& address,
              std::chrono::milliseconds timeout, Done done) override {
        // This time limit covers the TCP connect and the TLS handshake. handshake() lifts it, and
        // the WebSocket's suggested timeouts take over from there.
        beast::get_lowest_layer(ws_).expires_after(timeout);
        beast::get_lowest_layer(ws_).async_connect(
            hosts, [this, address, done](error_code error, const tcp::endpoint&) {
                if (error) {
                    done(error);
                    return;
                }
                // Chosen at compile time, so the TLS steps exist only in the secure instantiation.
                if constexpr (std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>) {
                    // SSL_set_tlsext_host_name spelled out: the macro casts in the old style.
                    if (SSL_ctrl(ws_.next_layer().native_handle(), SSL_CTRL_SET_TLSEXT_HOSTNAME,
                                 TLSEXT_NAMETYPE_host_name,
                                 static_cast<void*>(const_cast<char*>(address.host.c_str()))) != 1) {
                        // The server name for TLS could not be set; the error reaches done like
                        // any connect failure.
                        done(asio::error::invalid_argument);
                        return;
                    }
                    // The certificate must match the gateway host name, in addition to the
                    // verify_peer mode and the root certificates that Session sets.
                    ws_.next_layer().set_verify_callback(ssl::host_name_verification(address.host));
                    ws_.next_layer().async_handshake(ssl::stream_base::client,
                                                     [this, address, done](error_code tls) {
                                                         if (tls) {
                                                             done(tls);
                                                             return;
                                                         }
                                                         handshake(address, done);
                                                     });
                } else {
                    handshake(address, done);
                }
            });
    }

    void read(beast::flat_buffer& buffer, Done done) override {
        ws_.async_read(buffer, [done](error_code error, std::size_t) { done(error); });
    }
    void write(const std::string& text, Done done) override {
        // Gateway payloads are JSON, so every frame is sent as text.
        ws_.text(true);
        ws_.async_write(asio::buffer(text), [done](error_code error, std::size_t) { done(error); });
    }
    void close(Done done) override { ws_.async_close(websocket::close_code::normal, done); }
    // The code from the peer's close frame, read by lost() after a closed error.
    int closeCode() const override { return ws_.reason().code; }
    // Errors are ignored. Closing the socket makes any outstanding operation complete with an
    // error, and the generation check then discards that completion.
    void abandon() override {
        error_code ignored;
        beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        beast::get_lowest_layer(ws_).close();
    }

  private:
    void handshake(const GatewayAddress& address, Done done) {
        beast::get_lowest_layer(ws_).expires_never();
        websocket::stream_base::timeout timeouts =
            websocket::stream_base::timeout::suggested(beast::role_type::client);
        ws_.set_option(timeouts);
        // The Host value carries the port too, such as "x.discord.gg:443".
        const std::string host = address.host + ":" + address.port;
        ws_.async_handshake(host, address.target, [done](error_code error) { done(error); });
    }

    websocket::stream<Stream> ws_;
};

// One outstanding request for members.
struct Pending {
    std::string guildId;
    // The ids in request order, as put into the payload; asked holds the same ids for quick
    // filtering of chunks.
    std::vector<std::string> userIds;
    std::set<std::string> asked;
    // Each id is answered once, as a member or as not found, so chunks repeated after a resend add
    // nothing.
    std::set<std::string> answered;
    GatewayMembers answer;
    std::set<std::int64_t> chunksSeen;
    // Stays -1 until the first chunk arrives; the request is done when the number of distinct
    // indices seen equals it.
    std::int64_t chunkCount = -1;
    // rateLimited may push this back.
    SteadyClock::time_point deadline;
    bool done = false;
    // Set only by rateLimited; request throws it for this request alone.
    std::optional<std::string> failure;
};

// Gives null when value is not an object or lacks the name, so callers can chain lookups without
// checks.
const json::value* field(const json::value& value, std::string_view name) {
    const json::object* object = value.if_object();
    return object != nullptr ? object->if_contains(name) : nullptr;
}

std::optional<std::string> stringField(const json::value& value, std::string_view name) {
    const json::value* found = field(value, name);
    if (found == nullptr || !found->is_string()) {
        return std::nullopt;
    }
    return std::string(found->as_string());
}

// Only values Boost.JSON stores as int64 count; a number with a fraction, or one too large for
// int64, gives nothing.
std::optional<std::int64_t> intField(const json::value& value, std::string_view name) {
    const json::value* found = field(value, name);
    if (found == nullptr || !found->is_int64()) {
        return std::nullopt;
    }
    return found->as_int64();
}

}  // namespace

class GatewayConnection::Session {
  public:
    Session(GatewayAddress address, std::string token, Endpoints endpoints, GatewayLimits limits,
            const Cancellation* cancellation)
        : address_(std::move(address)),
          token_(std::move(token)),
          endpoints_(std::move(endpoints)),
          limits_(limits),
          cancellation_(cancellation) {
        // Peers are verified against the certificates from net::rootCertificatesPem.
        tls_.set_verify_mode(ssl::verify_peer);
        const std::string_view roots = net::rootCertificatesPem();
        error_code ignored;
        tls_.add_certificate_authority(asio::buffer(roots.data(), roots.size()), ignored);
        // work_ keeps run() from returning while the session is idle, so the thread runs until
        // shutDown stops io_.
        thread_ = std::thread([this] { io_.run(); });
        // Posted, so that connect runs on the connection thread like all other link handling.
        asio::post(io_, [this] { connect(address_); });
    }

    // Joins the thread before any member is destroyed, since handlers use them.
    ~Session() { shutDown(); }

    // Waits until the session is identified, failed, cancelled or out of time.
    void awaitReady() {
        // The time counts from this call, not from construction.
        const SteadyClock::time_point deadline = SteadyClock::now() + limits_.connectTimeout;
        std::unique_lock lock(mutex_);
        while (!ready_ && !failure_) {
            if (cancelled()) {
                // A cancellation throws without recording a failure.
                throw OperationCancelled();
            }
            if (SteadyClock::now() >= deadline) {
                // Recorded as the session failure, so every later request fails at once as well.
                failure_ = "the gateway did not answer in time";
                break;
            }
            changed_.wait_for(lock, POLL);
        }
        if (failure_) {
            throw GatewayUnavailable(*failure_);
        }
    }

    GatewayMembers request(const std::string& guildId, const std::vector<std::string>& userIds) {
        std::unique_lock lock(mutex_);
        if (failure_) {
            throw GatewayUnavailable(*failure_);
        }
        // Nonces are decimal counters, unique for the session's life, so a chunk's nonce leads to
        // exactly one request.
        const std::string nonce = std::to_string(++nonces_);
        Pending& pending = pending_[nonce];
        pending.guildId = guildId;
        pending.userIds = userIds;
        pending.asked.insert(userIds.begin(), userIds.end());
        pending.deadline = SteadyClock::now() + limits_.answerTimeout;
        // If the session is not ready, sendRequest does nothing, and the request goes out when
        // READY or RESUMED arrives.
        asio::post(io_, [this, nonce] { sendRequest(nonce); });
        for (;;) {
            // Looked up again on each turn. Only this caller erases the entry, so at() always
            // finds it.
            Pending& waiting = pending_.at(nonce);
            if (waiting.done) {
                GatewayMembers answer = std::move(waiting.answer);
                pending_.erase(nonce);
                return answer;
            }
            // The request's own failure, from rateLimited, comes before the session's.
            const std::optional<std::string> failure = waiting.failure ? waiting.failure : failure_;
            if (failure) {
                pending_.erase(nonce);
                throw GatewayUnavailable(*failure);
            }
            if (cancelled()) {
                pending_.erase(nonce);
                throw OperationCancelled();
            }
            // rateLimited may have pushed this deadline back.
            if (SteadyClock::now() >= waiting.deadline) {
                pending_.erase(nonce);
                // A gateway that leaves one request unanswered would cost every later one the same wait.
                failure_ = "the gateway did not answer a member request in time";
                throw GatewayUnavailable(*failure_);
            }
            changed_.wait_for(lock, POLL);
        }
    }

    void shutDown() {
        // Once the thread is joined, a second call does nothing; that covers the destructor
        // running after an explicit call.
        if (!thread_.joinable()) {
            return;
        }
        asio::post(io_, [this] {
            closing_ = true;
            heartbeat_.cancel();
            sendTimer_.cancel();
            // With no open link there is no close handshake to run.
            if (!link_ || !connected_) {
                io_.stop();
                return;
            }
            // Whichever finishes first, the close or the timer, stops io_; the later stop does no
            // harm.
            closeTimer_.expires_after(CLOSE_WAIT);
            closeTimer_.async_wait([this](error_code) { io_.stop(); });
            link_->close([this](error_code) { io_.stop(); });
        });
        // The links are destroyed only after the thread has stopped, so no handler can still reach
        // them.
        thread_.join();
        link_.reset();
        retired_.clear();
    }

  private:
    bool cancelled() const { return cancellation_ != nullptr && cancellation_->cancelled(); }

    // Everything below runs on the connection's own thread.

    void fail(std::string reason) {
        {
            std::lock_guard lock(mutex_);
            // Only the first reason is kept.
            if (!failure_) {
                failure_ = std::move(reason);
            }
        }
        changed_.notify_all();
        ++generation_;  // what the link still completes is of no interest now
        heartbeat_.cancel();
        sendTimer_.cancel();
        if (link_) {
            link_->abandon();
        }
        // With connected_ false, pump() sends nothing and the read loop does not continue. Nothing
        // reconnects a failed session.
        connected_ = false;
    }

    void connect(const GatewayAddress& address) {
        // Every callback of this link captures this generation.
        const std::uint64_t generation = ++generation_;
        connected_ = false;
        writing_ = false;
        // Frames queued for the old link are dropped. The next hello sends identify or resume, and
        // READY or RESUMED resends the open member requests.
        outgoing_.clear();
        if (link_) {
            // Kept until the end: its cancelled operations may still complete after this.
            retired_.push_back(std::move(link_));
        }
        if (address.secure) {
            link_ = std::make_unique<WebSocketLink<beast::ssl_stream<beast::tcp_stream>>>(
                limits_.maxFrameBytes, io_, tls_);
        } else {
            link_ = std::make_unique<WebSocketLink<beast::tcp_stream>>(limits_.maxFrameBytes, io_);
        }
        resolver_.async_resolve(
            address.host, address.port,
            [this, address, generation](error_code error, const tcp::resolver::results_type& hosts) {
                // A stale or closing completion is ignored.
                if (generation != generation_ || closing_) {
                    return;
                }
                if (error) {
                    fail("the gateway's address could not be resolved");
                    return;
                }
                link_->open(hosts, address, limits_.connectTimeout, [this, generation](error_code opened) {
                    if (generation != generation_ || closing_) {
                        return;
                    }
                    if (opened) {
                        fail("the gateway refused the connection (" + opened.message() + ")");
                        return;
                    }
                    // Nothing is sent yet: the session waits for the server's hello before it
                    // identifies.
                    connected_ = true;
                    read(generation);
                });
            });
    }

    void read(std::uint64_t generation) {
        // Only one read is outstanding at a time, so the buffer is reused for each frame.
        buffer_.clear();
        link_->read(buffer_, [this, generation](error_code error) {
            if (generation != generation_ || closing_) {
                return;
            }
            if (error) {
                lost(error);
                return;
            }
            handle(beast::buffers_to_string(buffer_.data()));
            // handle() may have failed or reconnected, which changes generation_ or clears
            // connected_; the old link is then not read again.
            if (generation == generation_ && connected_) {
                read(generation);
            }
        });
    }

    void lost(error_code error) {
        if (error == websocket::error::message_too_big) {
            fail("the gateway sent a frame beyond " + std::to_string(limits_.maxFrameBytes) + " bytes");
            return;
        }
        // A close code outside endsForGood, like every other read error, leads to a reconnect.
        if (error == websocket::error::closed) {
            const int code = link_->closeCode();
            if (endsForGood(code)) {
                fail("the gateway closed the connection with code " + std::to_string(code));
                return;
            }
        }
        reconnect();
    }

    void reconnect() {
        {
            std::lock_guard lock(mutex_);
            // Requests made from now on wait for READY or RESUMED on the next connection.
            ready_ = false;
        }
        heartbeat_.cancel();
        sendTimer_.cancel();
        if (link_) {
            link_->abandon();
        }
        // reconnects_ is never reset, so maxReconnects limits all drops over the session's whole
        // life.
        if (++reconnects_ > limits_.maxReconnects) {
            fail("the gateway dropped the connection too often");
            return;
        }
        // Uses the address READY gave, if it passed gatewayAddress, and the first address
        // otherwise.
        connect(resumeAddress_ ? *resumeAddress_ : address_);
    }

    void handle(const std::string& text) {
        json::value payload;
        error_code error;
        // This overload reports errors through error instead of throwing. Invalid JSON, or an op
        // that is not an integer, fails the session.
        payload = json::parse(text, error);
        const std::optional<std::int64_t> op = error ? std::nullopt : intField(payload, "op");
        if (!op) {
            fail("the gateway sent a frame that is not one of its payloads");
            return;
        }
        const json::value* data = field(payload, "d");
        switch (*op) {
            case 0:
                // Kept for heartbeats and for resuming.
                if (const std::optional<std::int64_t> sequence = intField(payload, "s")) {
                    sequence_ = *sequence;
                }
                // A missing "d" is passed as a null value, which the field helpers treat as
                // absent.
                dispatch(stringField(payload, "t").value_or(""), data != nullptr ? *data : json::value());
                break;
            case 1:
                // Answered at once with a heartbeat, outside the timer's schedule.
                sendHeartbeat();
                break;
            case 7:
                // The session id is kept, so the next hello resumes.
                reconnect();
                break;
            case 9:
                // Example: {"op":9,"d":false} drops the session id and resume address, so the next
                // hello identifies afresh; only d true keeps them.
                if (data == nullptr || !data->is_bool() || !data->as_bool()) {
                    sessionId_.reset();
                    resumeAddress_.reset();
                }
                reconnect();
                break;
            case 10:
                hello(data != nullptr ? intField(*data, "heartbeat_interval") : std::nullopt);
                break;
            case 11:
                // The last heartbeat was acknowledged; armHeartbeat checks this before sending the
                // next.
                acknowledged_ = true;
                break;
            // Any other op is ignored.
            default:
                break;
        }
    }

    void hello(std::optional<std::int64_t> interval) {
        if (!interval || *interval <= 0) {
            fail("the gateway sent a hello without a heartbeat interval");
            return;
        }
        heartbeatInterval_ = std::chrono::milliseconds(*interval);
        // Set so that the first timer firing does not take the missing ack for a dead connection.
        acknowledged_ = true;
        // Example: an interval of 41250 ms sends the first heartbeat after 20625 ms and then one
        // every 41250 ms.
        armHeartbeat(heartbeatInterval_ / 2);
        json::object payload;
        // With a session id the session resumes from the last sequence; without one it identifies
        // anew.
        if (sessionId_) {
            payload = {{"op", 6},
                       {"d",
                        {{"token", token_},
                         {"session_id", *sessionId_},
                         {"seq", sequence_ ? json::value(*sequence_) : nullptr}}}};
        } else {
            payload = {
                {"op", 2},
                {"d",
                 {{"token", token_},
                  {"intents", GUILDS_INTENT},
                  {"properties", {{"os", "linux"}, {"browser", "scrollwise"}, {"device", "scrollwise"}}}}}};
        }
        // Not a member request, so it may use the whole send window.
        send(json::serialize(payload), false);
    }

    void armHeartbeat(std::chrono::milliseconds after) {
        heartbeat_.expires_after(after);
        const std::uint64_t generation = generation_;
        heartbeat_.async_wait([this, generation](error_code error) {
            // A cancel by fail, reconnect or shutDown arrives as an error and ends the chain.
            if (error || generation != generation_ || closing_) {
                return;
            }
            if (!acknowledged_) {
                // No ack since the last heartbeat: the connection is dead without saying so.
                reconnect();
                return;
            }
            sendHeartbeat();
            armHeartbeat(heartbeatInterval_);
        });
    }

    void sendHeartbeat() {
        // Stays false until the acknowledgement arrives. d carries the last sequence, or null.
        acknowledged_ = false;
        send(json::serialize(json::object{{"op", 1}, {"d", sequence_ ? json::value(*sequence_) : nullptr}}),
             false);
    }

    void dispatch(const std::string& type, const json::value& data) {
        if (type == "READY" || type == "RESUMED") {
            if (type == "READY") {
                // A READY without session_id leaves sessionId_ empty, so the next hello
                // identifies.
                sessionId_ = stringField(data, "session_id");
                if (const std::optional<std::string> url = stringField(data, "resume_gateway_url")) {
                    // The resume URL goes through the same address checks. One that fails them
                    // leaves resumeAddress_ empty, and reconnects use address_.
                    resumeAddress_ = gatewayAddress(*url, endpoints_);
                }
            }
            // Nonces are collected under the lock and sent after it, because sendRequest takes
            // mutex_ itself and std::mutex is not recursive.
            std::vector<std::string> waiting;
            {
                std::lock_guard lock(mutex_);
                ready_ = true;
                for (const auto& [nonce, pending] : pending_) {
                    if (!pending.done && !pending.failure) {
                        waiting.push_back(nonce);
                    }
                }
            }
            // Wakes awaitReady and any waiting requests.
            changed_.notify_all();
            // What was asked before a drop is asked again: its chunks may be lost.
            for (const std::string& nonce : waiting) {
                sendRequest(nonce);
            }
        } else if (type == "GUILD_MEMBERS_CHUNK") {
            chunk(data);
        } else if (type == "RATE_LIMITED") {
            rateLimited(data);
        }
    }

    void sendRequest(const std::string& nonce) {
        json::object payload;
        {
            std::lock_guard lock(mutex_);
            const auto found = pending_.find(nonce);
            // Sends only when the session is ready and the request is unfinished. READY or RESUMED
            // and the rate-limit timer call this again.
            if (!ready_ || found == pending_.end() || found->second.done) {
                return;  // sent once the session is ready
            }
            json::array ids;
            for (const std::string& id : found->second.userIds) {
                ids.emplace_back(id);
            }
            // limit is the number of ids asked for.
            payload = {{"op", 8},
                       {"d",
                        {{"guild_id", found->second.guildId},
                         {"user_ids", std::move(ids)},
                         {"limit", found->second.userIds.size()},
                         {"nonce", nonce}}}};
        }
        // Flagged as a member request, so pump keeps heartbeatReserve slots free for heartbeats.
        send(json::serialize(payload), true);
    }

    void chunk(const json::value& data) {
        const std::optional<std::string> nonce = stringField(data, "nonce");
        const std::optional<std::string> guildId = stringField(data, "guild_id");
        const std::optional<std::int64_t> index = intField(data, "chunk_index");
        const std::optional<std::int64_t> count = intField(data, "chunk_count");
        const json::value* members = field(data, "members");
        // A malformed chunk is dropped silently; unless valid chunks complete the request, it ends
        // at its deadline.
        if (!nonce || !guildId || !index || !count || *count <= 0 || *count > MAX_CHUNK_COUNT || *index < 0 ||
            *index >= *count || members == nullptr || !members->is_array()) {
            return;
        }
        {
            std::lock_guard lock(mutex_);
            const auto found = pending_.find(*nonce);
            if (found == pending_.end() || found->second.done || found->second.guildId != *guildId) {
                return;  // an answer to nobody's question
            }
            Pending& pending = found->second;
            for (const json::value& value : members->as_array()) {
                std::optional<model::Member> member = model::parseMember(value);
                // Members not asked for, or already answered, are skipped.
                if (member && member->user && pending.asked.contains(member->user->id) &&
                    pending.answered.insert(member->user->id).second) {
                    pending.answer.members.push_back(std::move(*member));
                }
            }
            if (const json::value* notFound = field(data, "not_found");
                notFound != nullptr && notFound->is_array()) {
                for (const json::value& id : notFound->as_array()) {
                    if (id.is_string() && pending.asked.contains(std::string(id.as_string())) &&
                        pending.answered.insert(std::string(id.as_string())).second) {
                        pending.answer.notFound.emplace_back(id.as_string());
                    }
                }
            }
            pending.chunkCount = *count;
            pending.chunksSeen.insert(*index);
            // Example: with chunk_count 3, indices 0, 2 and 1 complete the request on the third
            // chunk; a repeated 0 after a resend adds nothing.
            pending.done = static_cast<std::int64_t>(pending.chunksSeen.size()) == pending.chunkCount;
        }
        changed_.notify_all();
    }

    void rateLimited(const json::value& data) {
        const json::value* meta = field(data, "meta");
        // The nonce comes from meta. A limit without one, or without a numeric retry_after, is
        // ignored.
        const std::optional<std::string> nonce = meta != nullptr ? stringField(*meta, "nonce") : std::nullopt;
        const json::value* retry = field(data, "retry_after");
        if (!nonce || retry == nullptr || !retry->is_number()) {
            return;
        }
        const double seconds = retry->to_number<double>();
        // The wait is truncated to milliseconds plus one, so 0.4 s gives 401 ms; a negative value
        // fails below.
        const auto wait =
            std::chrono::milliseconds(static_cast<std::int64_t>(std::max(0.0, seconds) * 1000.0) + 1);
        {
            std::lock_guard lock(mutex_);
            const auto found = pending_.find(*nonce);
            if (found == pending_.end() || found->second.done) {
                return;
            }
            // A wait beyond longestRateLimitWait fails this request only; the session stays
            // usable.
            if (seconds < 0 || wait > limits_.longestRateLimitWait) {
                found->second.failure =
                    "the gateway asked to wait " + std::to_string(seconds) + " s for members";
            } else {
                // The answer deadline starts over once the wait ends.
                found->second.deadline = SteadyClock::now() + wait + limits_.answerTimeout;
                // The timer's shared_ptr is captured in its own handler, so the timer lives until
                // it fires.
                auto timer = std::make_shared<asio::steady_timer>(io_, wait);
                timer->async_wait([this, timer, nonce = *nonce](error_code error) {
                    if (!error && !closing_) {
                        sendRequest(nonce);
                    }
                });
            }
        }
        changed_.notify_all();
    }

    void send(std::string text, bool request) {
        outgoing_.push_back({std::move(text), request});
        pump();
    }

    void pump() {
        // One write runs at a time, and only on an open link; each write's completion pumps again.
        if (writing_ || outgoing_.empty() || !connected_) {
            return;
        }
        const SteadyClock::time_point now = SteadyClock::now();
        // Send times older than sendWindow leave the sliding window.
        while (!sent_.empty() && now - sent_.front() >= limits_.sendWindow) {
            sent_.pop_front();
        }
        // Example: with sendsPerWindow 120 and heartbeatReserve 3, member requests wait once 117
        // sends are in the window, while heartbeats and identify may use all 120.
        const int allowed = outgoing_.front().second ? limits_.sendsPerWindow - limits_.heartbeatReserve
                                                     : limits_.sendsPerWindow;
        if (static_cast<int>(sent_.size()) >= allowed) {
            // Tries again when the oldest send leaves the window.
            sendTimer_.expires_at(sent_.front() + limits_.sendWindow);
            sendTimer_.async_wait([this](error_code error) {
                if (!error && !closing_) {
                    pump();
                }
            });
            return;
        }
        writing_ = true;
        sent_.push_back(now);
        // The text is held by a shared_ptr captured in the completion, because asio::buffer does
        // not own it.
        auto text = std::make_shared<std::string>(std::move(outgoing_.front().first));
        outgoing_.pop_front();
        const std::uint64_t generation = generation_;
        link_->write(*text, [this, text, generation](error_code error) {
            if (generation != generation_ || closing_) {
                return;
            }
            // Cleared only for the current link; connect starts each new link with writing_ false.
            writing_ = false;
            if (!error) {
                pump();
            }
            // A failed write shows as a failed read too, which reconnects.
        });
    }

    // The first address connected to; reconnects use it when no resume address is known.
    const GatewayAddress address_;
    // Held without the "Bot " prefix, and sent as is in identify and resume.
    const std::string token_;
    const Endpoints endpoints_;
    const GatewayLimits limits_;
    const Cancellation* cancellation_;

    asio::io_context io_;
    ssl::context tls_{ssl::context::tls_client};
    tcp::resolver resolver_{io_};
    asio::steady_timer heartbeat_{io_};
    asio::steady_timer sendTimer_{io_};
    asio::steady_timer closeTimer_{io_};
    // Keeps io_.run from returning when no operation is pending.
    asio::executor_work_guard<asio::io_context::executor_type> work_{io_.get_executor()};
    std::unique_ptr<Link> link_;
    std::vector<std::unique_ptr<Link>> retired_;  // at most maxReconnects
    // The read buffer, cleared before each read.
    beast::flat_buffer buffer_;
    std::thread thread_;

    // The connection's thread alone touches these.
    std::uint64_t generation_ = 0;
    bool connected_ = false;
    bool closing_ = false;
    bool writing_ = false;
    // True at the start, so no ack is expected before the first heartbeat.
    bool acknowledged_ = true;
    int reconnects_ = 0;
    // Replaced by the interval from each hello before any timer uses it.
    std::chrono::milliseconds heartbeatInterval_{41'250};
    // Empty until a dispatch carries "s"; until then, null is sent in its place.
    std::optional<std::int64_t> sequence_;
    std::optional<std::string> sessionId_;
    std::optional<GatewayAddress> resumeAddress_;
    std::deque<std::pair<std::string, bool>> outgoing_;  // text, and whether it is a member request
    // Send times within the last sendWindow, oldest first.
    std::deque<SteadyClock::time_point> sent_;

    // Shared with the callers' threads.
    std::mutex mutex_;
    // Notified whenever ready_, failure_ or a pending entry changes.
    std::condition_variable changed_;
    bool ready_ = false;
    // Once set, never cleared: the session stays failed.
    std::optional<std::string> failure_;
    // Keyed by nonce. Only request adds and erases entries.
    std::map<std::string, Pending> pending_;
    std::uint64_t nonces_ = 0;
};

// Blocks until the session is ready. If awaitReady throws, the session_ already built is destroyed
// during unwinding, and its destructor stops and joins the thread.
GatewayConnection::GatewayConnection(const GatewayAddress& address, std::string botToken,
                                     const Endpoints& endpoints, GatewayLimits limits,
                                     const Cancellation* cancellation)
    : session_(std::make_shared<Session>(address, std::move(botToken), endpoints, limits, cancellation)) {
    session_->awaitReady();
}

// Destroying the Session shuts the connection down and joins its thread.
GatewayConnection::~GatewayConnection() = default;

// Blocks the calling thread; concurrent calls each get their own nonce.
GatewayMembers GatewayConnection::requestMembers(const std::string& guildId,
                                                 const std::vector<std::string>& userIds) {
    return session_->request(guildId, userIds);
}

}  // namespace sw::discord::gateway
