/*
 * Runs a loopback WebSocket server that speaks Discord's gateway protocol over a World, with
 * faults chosen through GatewayConfig. start binds the acceptor and runs acceptLoop on its own
 * thread, which hands each accepted socket to a new thread in serve. serve either answers the HTTP
 * handshake with 503 or upgrades the socket and passes the stream to converse, which reads frames
 * in a loop and handles identify, resume, heartbeat and member requests. A CloseWith thrown
 * anywhere inside that loop becomes a close frame. One mutex guards the config, sessions, the
 * thread and socket lists and the drop counter, all shared by the accept thread, the connection
 * threads, configure and stop.
 */
#include "tools/fake-discord/FakeGateway.h"

#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/json.hpp>
#include <chrono>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace sw::fake {

namespace beast = boost::beast;
namespace json = boost::json;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// Discord's close codes that the fake sends.
constexpr int UNKNOWN_OPCODE = 4001;
constexpr int DECODE_ERROR = 4002;
constexpr int NOT_AUTHENTICATED = 4003;
constexpr int AUTHENTICATION_FAILED = 4004;
constexpr int RATE_LIMITED = 4008;
constexpr int DISALLOWED_INTENTS = 4014;
// Bit 1 of the intents bitfield, the value 2; requestMembers tests a session's intents against it
// with &.
constexpr std::int64_t GUILD_MEMBERS_INTENT = 1 << 1;
// A member request listing more user_ids than this closes with DECODE_ERROR; an empty list passes.
constexpr std::size_t MAX_USER_IDS = 100;

// Ends a connection with a close code; raised inside a connection's loop.
struct CloseWith {
    // Sent in the close frame and reported with the "close" event; only converse catches
    // CloseWith, so it must be thrown from code that converse calls.
    int code;
};

// Counts events in a sliding window: true while fewer than `limit` happened in it.
class Window {
  public:
    // Drops timestamps at least `seconds` old from the front, then refuses without recording
    // anything when `limit` remain, so a refused call does not count. With limit 2 and 60 s, calls
    // at 0 s and 10 s pass, one at 20 s fails, and one at 61 s passes once the 0 s entry has
    // expired.
    bool admit(int limit, double seconds) {
        const Clock::time_point now = Clock::now();
        // Converts the double window to a clock duration so fractional windows such as 0.5 s work.
        const auto span = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        while (!times_.empty() && now - times_.front() >= span) {
            times_.pop_front();
        }
        // A limit of 0 or less refuses every call.
        if (static_cast<int>(times_.size()) >= limit) {
            return false;
        }
        times_.push_back(now);
        return true;
    }
    // Time left until the oldest recorded event leaves the window, which is when a full window has
    // room again: with a 30 s window and an oldest entry 12 s old it gives 18; it gives 0 when
    // nothing is recorded or the oldest entry has already expired.
    double secondsUntilRoom(double seconds) const {
        if (times_.empty()) {
            return 0;
        }
        const double passed = std::chrono::duration<double>(Clock::now() - times_.front()).count();
        return std::max(0.0, seconds - passed);
    }

  private:
    std::deque<Clock::time_point> times_;
};

// The token as the client sent it, without the "Bot " prefix, and its intents bitfield.
struct Session {
    std::string token;
    std::int64_t intents = 0;
};

}  // namespace

struct FakeGateway::Impl {
    Impl(World w, std::function<void(const GatewayEvent&)> handler)
        : world(std::move(w)), onEvent(std::move(handler)) {}

    World world;
    std::function<void(const GatewayEvent&)> onEvent;
    // Only backs the acceptor and sockets for blocking calls; nothing here runs it.
    boost::asio::io_context io;
    std::optional<tcp::acceptor> acceptor;
    std::thread acceptThread;
    // Set by start and sent in READY as resume_gateway_url.
    std::string origin;
    // Atomic because acceptLoop reads it without the mutex while stop sets it.
    std::atomic<bool> stopping{false};

    std::mutex mutex;
    GatewayConfig config;
    // Joined only by stop, which swaps them out under the mutex.
    std::vector<std::thread> connections;
    std::vector<int> openSockets;  // native handles, shut down on stop
    // Keyed by session id and shared by all connections, so a resume on a new connection finds a
    // session identified on an earlier one; entries are never removed.
    std::map<std::string, Session> sessions;
    // Member requests across all connections since the last configure, compared with
    // dropAtRequest.
    int memberRequests = 0;
    // Feeds the session ids "session-1", "session-2" and so on.
    int sessionCount = 0;
    // Set by the drop and cleared only by configure.
    bool dropped = false;

    // Runs the handler on the connection thread that raised the event, so calls from different
    // connections may overlap; the "drop" of requestMembers is raised with the mutex held, so a
    // handler calling configure there would block on the mutex.
    void event(std::string name, std::string detail = {}, int code = 0) {
        if (onEvent) {
            onEvent(GatewayEvent{std::move(name), std::move(detail), code});
        }
    }

    // Copies the config under the lock so each connection works from one snapshot.
    GatewayConfig currentConfig() {
        std::lock_guard lock(mutex);
        return config;
    }

    // Records each accepted socket's handle before starting its thread, so stop can shut it down;
    // accept errors are retried until stopping is set.
    void acceptLoop() {
        while (!stopping) {
            tcp::socket socket(io);
            boost::system::error_code error;
            acceptor->accept(socket, error);
            if (error) {
                // stop sets stopping and then shuts the listening socket down, which makes accept
                // fail; this is the loop's only way out.
                if (stopping) {
                    return;
                }
                continue;
            }
            std::lock_guard lock(mutex);
            openSockets.push_back(socket.native_handle());
            // The thread takes the socket by move and owns it from here.
            connections.emplace_back([this, s = std::move(socket)]() mutable { serve(std::move(s)); });
        }
    }

    // The config is read once per connection, so configure affects only connections accepted
    // later; exceptions from the handshake or from I/O end the connection silently, and the handle
    // is removed from openSockets at the end.
    void serve(tcp::socket socket) {
        const int handle = socket.native_handle();
        try {
            const GatewayConfig settings = currentConfig();
            if (settings.refuse) {
                refuse(socket);
            } else {
                websocket::stream<tcp::socket> ws(std::move(socket));
                // An oversized client frame makes the read fail with message_too_big, which
                // converse turns into close 4002.
                ws.read_message_max(settings.maxClientFrameBytes);
                ws.accept();
                event("connect");
                converse(ws, settings);
            }
        } catch (const std::exception&) {
            // The client went away, or the server stops.
        }
        std::lock_guard lock(mutex);
        std::erase(openSockets, handle);
    }

    // Reads the upgrade request as plain HTTP and answers 503 with the request's HTTP version,
    // never upgrading.
    void refuse(tcp::socket& socket) {
        beast::flat_buffer buffer;
        beast::http::request<beast::http::string_body> request;
        beast::http::read(socket, buffer, request);
        beast::http::response<beast::http::string_body> response{beast::http::status::service_unavailable,
                                                                 request.version()};
        response.body() = "gateway unavailable";
        response.prepare_payload();
        beast::http::write(socket, response);
        event("refuse");
    }

    // Every payload goes out as one text frame of serialized JSON.
    static void send(websocket::stream<tcp::socket>& ws, const json::value& payload) {
        ws.text(true);
        ws.write(boost::asio::buffer(json::serialize(payload)));
    }

    // Per-connection state: session, sequence, a send window and one member-request window per
    // guild; Hello (op 10) is sent before anything is read. Only dispatches advance the sequence,
    // not heartbeat acks or invalid-session answers.
    void converse(websocket::stream<tcp::socket>& ws, const GatewayConfig& settings) {
        std::optional<Session> session;
        std::string sessionId;
        std::int64_t sequence = 0;
        Window sends;
        std::map<std::string, Window> memberWindows;
        // The first dispatch on every connection carries s = 1, a resumed one too, since sequence
        // is local to the connection.
        const auto dispatch = [&](const char* type, json::value data) {
            send(ws, json::object{{"op", 0}, {"t", type}, {"s", ++sequence}, {"d", std::move(data)}});
        };
        send(ws, json::object{{"op", 10}, {"d", {{"heartbeat_interval", settings.heartbeatIntervalMs}}}});
        try {
            for (;;) {
                beast::flat_buffer buffer;
                boost::system::error_code error;
                ws.read(buffer, error);
                // A too-large frame closes with DECODE_ERROR, as Discord does for client frames
                // above the configured maximum.
                if (error == websocket::error::message_too_big) {
                    throw CloseWith{DECODE_ERROR};
                }
                // The client sent a close frame; its code is reported.
                if (error == websocket::error::closed) {
                    event("client-close", {}, ws.reason().code);
                    return;
                }
                // Any other read error, such as end of stream or reset, ends the connection
                // without a close frame.
                if (error) {
                    event("drop", error.message());
                    return;
                }
                // Counted for every frame before parsing, so malformed frames count too; with the
                // defaults the 121st frame within 60 s closes with 4008.
                if (!sends.admit(settings.sendLimit, settings.sendWindowSeconds)) {
                    throw CloseWith{RATE_LIMITED};
                }
                json::object payload;
                try {
                    // as_object throws for valid JSON that is not an object, so that also closes
                    // with DECODE_ERROR.
                    payload = json::parse(beast::buffers_to_string(buffer.data())).as_object();
                } catch (const std::exception&) {
                    throw CloseWith{DECODE_ERROR};
                }
                const json::value* op = payload.if_contains("op");
                const json::value* data = payload.if_contains("d");
                if (op == nullptr || !op->is_int64()) {
                    throw CloseWith{DECODE_ERROR};
                }
                switch (op->as_int64()) {
                    case 1:
                        event("heartbeat");
                        send(ws, json::object{{"op", 11}});
                        break;
                    case 2:
                        // A second identify on the same connection creates a further session with
                        // a new id.
                        session = identify(data);
                        {
                            std::lock_guard lock(mutex);
                            sessionId = "session-" + std::to_string(++sessionCount);
                            sessions[sessionId] = *session;
                        }
                        event("identify");
                        dispatch("READY", json::object{{"v", 10},
                                                       {"session_id", sessionId},
                                                       {"resume_gateway_url", origin},
                                                       {"user", {{"id", grantOf(session->token)->userId}}},
                                                       {"guilds", json::array{}}});
                        break;
                    case 6:
                        // A failed resume resets session to empty even after an earlier identify,
                        // so a later op 8 on this connection closes with 4003; sessionId stays as
                        // it was.
                        session = resume(data, sessionId);
                        if (!session) {
                            event("resume", "invalid session");
                            // Op 9 with d false tells the client the session cannot be resumed;
                            // the connection stays open.
                            send(ws, json::object{{"op", 9}, {"d", false}});
                            break;
                        }
                        event("resume");
                        dispatch("RESUMED", nullptr);
                        break;
                    case 8:
                        // Member requests need an identify or a successful resume on this
                        // connection first.
                        if (!session) {
                            throw CloseWith{NOT_AUTHENTICATED};
                        }
                        // The socket is already shut down after a drop, so converse returns
                        // without sending a close frame.
                        if (!requestMembers(ws, settings, *session, data, memberWindows, dispatch)) {
                            return;
                        }
                        break;
                    default:
                        throw CloseWith{UNKNOWN_OPCODE};
                }
            }
        } catch (const CloseWith& close) {
            event("close", {}, close.code);
            boost::system::error_code ignored;
            // Errors are ignored since the peer may already be gone.
            ws.close(websocket::close_reason(static_cast<std::uint16_t>(close.code)), ignored);
        }
    }

    // The World keys its grants by the "Bot <token>" authorization form.
    const TokenGrant* grantOf(const std::string& token) const { return world.grant("Bot " + token); }

    // A missing or wrongly typed token or intents closes with 4002; an unknown or non-bot token
    // closes with 4004.
    Session identify(const json::value* data) {
        const json::object* fields = data != nullptr ? data->if_object() : nullptr;
        const json::value* token = fields != nullptr ? fields->if_contains("token") : nullptr;
        const json::value* intents = fields != nullptr ? fields->if_contains("intents") : nullptr;
        if (token == nullptr || !token->is_string() || intents == nullptr || !intents->is_int64()) {
            throw CloseWith{DECODE_ERROR};
        }
        const std::string value(token->as_string());
        const TokenGrant* grant = grantOf(value);
        if (grant == nullptr || !grant->bot) {
            throw CloseWith{AUTHENTICATION_FAILED};
        }
        return Session{value, intents->as_int64()};
    }

    // Malformed fields close with 4002; an unknown session id or a token that differs from the
    // stored one gives nullopt; on success sessionId takes the stored id.
    std::optional<Session> resume(const json::value* data, std::string& sessionId) {
        const json::object* fields = data != nullptr ? data->if_object() : nullptr;
        if (fields == nullptr || !fields->contains("token") || !fields->at("token").is_string() ||
            !fields->contains("session_id") || !fields->at("session_id").is_string()) {
            throw CloseWith{DECODE_ERROR};
        }
        std::lock_guard lock(mutex);
        const auto found = sessions.find(std::string(fields->at("session_id").as_string()));
        if (found == sessions.end() || found->second.token != fields->at("token").as_string()) {
            return std::nullopt;
        }
        sessionId = found->first;
        return found->second;
    }

    // Answers one Request Guild Members; false when the connection was dropped.
    template <typename Dispatch>
    bool requestMembers(websocket::stream<tcp::socket>& ws, const GatewayConfig& settings,
                        const Session& session, const json::value* data,
                        std::map<std::string, Window>& windows, const Dispatch& dispatch) {
        const json::object* fields = data != nullptr ? data->if_object() : nullptr;
        const json::value* guildId = fields != nullptr ? fields->if_contains("guild_id") : nullptr;
        const json::value* userIds = fields != nullptr ? fields->if_contains("user_ids") : nullptr;
        if (guildId == nullptr || !guildId->is_string() || userIds == nullptr || !userIds->is_array() ||
            userIds->as_array().size() > MAX_USER_IDS) {
            throw CloseWith{DECODE_ERROR};
        }
        const json::value* nonceValue = fields->if_contains("nonce");
        // A missing or non-string nonce becomes empty, and empty nonces are left out of the
        // chunks.
        const std::string nonce = nonceValue != nullptr && nonceValue->is_string()
                                      ? std::string(nonceValue->as_string())
                                      : std::string();
        const std::string guild(guildId->as_string());
        // Logged before the intent check and the drop, so the log also shows requests that are
        // then rejected.
        event("request-members", "guild_id=" + guild + "&users=" +
                                     std::to_string(userIds->as_array().size()) + "&nonce=" + nonce);
        if (settings.requireMembersIntent && (session.intents & GUILD_MEMBERS_INTENT) == 0) {
            throw CloseWith{DISALLOWED_INTENTS};
        }
        {
            std::lock_guard lock(mutex);
            ++memberRequests;
            // With dropAtRequest 3, the third member request since configure, on whichever
            // connection, is dropped; it happens once until configure resets the counter and the
            // flag.
            if (settings.dropAtRequest > 0 && memberRequests == settings.dropAtRequest && !dropped) {
                dropped = true;
                event("drop");
                // Shuts the socket down both ways without a close frame, so the client sees a lost
                // connection and must resume.
                beast::get_lowest_layer(ws).shutdown(tcp::socket::shutdown_both);
                return false;
            }
        }
        // Created on first use, so limits apply per guild and per connection.
        Window& window = windows[guild];
        // A refused request is not recorded by admit; it gets a RATE_LIMITED dispatch whose
        // retry_after is the time until the guild's window has room.
        if (settings.memberRequestLimit > 0 &&
            !window.admit(settings.memberRequestLimit, settings.memberRequestWindowSeconds)) {
            event("rate-limited", "guild_id=" + guild + "&nonce=" + nonce);
            dispatch(
                "RATE_LIMITED",
                json::object{{"opcode", 8},
                             {"retry_after", window.secondsUntilRoom(settings.memberRequestWindowSeconds)},
                             {"meta", {{"guild_id", guild}, {"nonce", nonce}}}});
            return true;
        }
        // For an unknown guild every requested id goes to not_found.
        const Guild* found = world.guild(guild);
        json::array members;
        json::array notFound;
        for (const json::value& id : userIds->as_array()) {
            // Non-string ids are serialized, so the number 42 is looked up and reported as "42".
            const std::string user = id.is_string() ? std::string(id.as_string()) : json::serialize(id);
            const boost::json::object* member = nullptr;
            if (found != nullptr) {
                if (const auto at = found->members.find(user); at != found->members.end()) {
                    member = &at->second;
                }
            }
            if (member != nullptr) {
                members.push_back(*member);
            } else {
                notFound.push_back(json::value(user));
            }
        }
        // Each fault answers in place of the normal chunks and returns early; only Normal reaches
        // the chunking below.
        switch (settings.misbehaviour) {
            case GatewayMisbehaviour::Normal:
                break;
            case GatewayMisbehaviour::MalformedFrame:
                ws.text(true);
                // Truncated JSON written raw, so the sequence is not advanced.
                ws.write(
                    boost::asio::buffer(std::string("{\"op\": 0, \"t\": \"GUILD_MEMBERS_CHUNK\", \"d\": {")));
                return true;
            case GatewayMisbehaviour::OversizedFrame:
                // The padding is 8 << 20 = 8,388,608 bytes.
                dispatch("GUILD_MEMBERS_CHUNK",
                         json::object{{"guild_id", guild},
                                      {"nonce", nonce},
                                      {"members", json::array{}},
                                      {"padding", std::string(std::size_t{8} << 20, 'x')},
                                      {"chunk_index", 0},
                                      {"chunk_count", 1}});
                return true;
            case GatewayMisbehaviour::WrongNonce:
                // With an empty nonce the chunk carries "-other".
                dispatch("GUILD_MEMBERS_CHUNK", json::object{{"guild_id", guild},
                                                             {"nonce", nonce + "-other"},
                                                             {"members", members},
                                                             {"chunk_index", 0},
                                                             {"chunk_count", 1}});
                return true;
            case GatewayMisbehaviour::UnaskedUsers: {
                json::array strangers;
                for (const json::value& member : members) {
                    // Copies each found member and prefixes "1" to its user id, so "42" becomes
                    // "142", and renames it "Impostor"; not_found is not sent.
                    json::object stranger = member.as_object();
                    stranger["user"].as_object()["id"] =
                        "1" + std::string(stranger["user"].at("id").as_string());
                    stranger["nick"] = "Impostor";
                    strangers.push_back(std::move(stranger));
                }
                dispatch("GUILD_MEMBERS_CHUNK", json::object{{"guild_id", guild},
                                                             {"nonce", nonce},
                                                             {"members", strangers},
                                                             {"chunk_index", 0},
                                                             {"chunk_count", 1}});
                return true;
            }
            case GatewayMisbehaviour::Silent:
                return true;
        }
        // A chunkSize of 0 is treated as 1.
        const std::size_t size = std::max<std::size_t>(1, settings.chunkSize);
        // Rounds up and sends at least one chunk: 250 members with size 100 give 3 chunks of 100,
        // 100 and 50, and no members give one empty chunk.
        const std::size_t count = std::max<std::size_t>(1, (members.size() + size - 1) / size);
        for (std::size_t index = 0; index < count; ++index) {
            json::array part;
            for (std::size_t i = index * size; i < std::min(members.size(), (index + 1) * size); ++i) {
                part.push_back(members[i]);
            }
            json::object chunk{{"guild_id", guild},
                               {"members", std::move(part)},
                               {"chunk_index", index},
                               {"chunk_count", count}};
            // not_found goes only on the last chunk.
            if (index + 1 == count && !notFound.empty()) {
                chunk["not_found"] = notFound;
            }
            if (!nonce.empty()) {
                chunk["nonce"] = nonce;
            }
            dispatch("GUILD_MEMBERS_CHUNK", std::move(chunk));
        }
        return true;
    }
};

// Constructing does not bind or serve; start does.
FakeGateway::FakeGateway(World world, std::function<void(const GatewayEvent&)> onEvent)
    : impl_(std::make_unique<Impl>(std::move(world), std::move(onEvent))) {}

// Safe to reach without start, since stop returns at once when no accept thread runs.
FakeGateway::~FakeGateway() {
    stop();
}

// Port 0 lets the system pick a free port; origin is set before the accept thread starts.
void FakeGateway::start() {
    // Cleared so a gateway stopped earlier can start again.
    impl_->stopping = false;
    impl_->acceptor.emplace(impl_->io, tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0));
    impl_->origin = "ws://127.0.0.1:" + std::to_string(impl_->acceptor->local_endpoint().port());
    impl_->acceptThread = std::thread([this] { impl_->acceptLoop(); });
}

void FakeGateway::stop() {
    // Not started or already stopped: nothing to do, so a second stop is harmless.
    if (!impl_->acceptThread.joinable()) {
        return;
    }
    // Set before the shutdown so the failing accept ends the loop instead of being retried.
    impl_->stopping = true;
    boost::system::error_code ignored;
    // Closing the acceptor from another thread does not wake a blocking accept: shutting the
    // listening socket down does.
    ::shutdown(impl_->acceptor->native_handle(), SHUT_RDWR);
    // Joined before closing so the accept thread never uses a closed acceptor.
    impl_->acceptThread.join();
    impl_->acceptor->close(ignored);
    std::vector<std::thread> connections;
    {
        std::lock_guard lock(impl_->mutex);
        // Shutting down live connections makes their blocking reads fail, so their threads end;
        // they are joined outside the lock because serve takes the mutex on its way out.
        for (const int handle : impl_->openSockets) {
            ::shutdown(handle, SHUT_RDWR);
        }
        connections.swap(impl_->connections);
    }
    for (std::thread& connection : connections) {
        connection.join();
    }
}

std::string FakeGateway::origin() const {
    return impl_->origin;
}

// Applies to connections accepted afterwards and restarts drop counting; sessions are kept.
void FakeGateway::configure(GatewayConfig config) {
    std::lock_guard lock(impl_->mutex);
    impl_->config = config;
    // dropAtRequest counts from here.
    impl_->memberRequests = 0;
    impl_->dropped = false;
}

}  // namespace sw::fake
