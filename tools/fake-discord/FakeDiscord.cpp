/*
 * Runs the fake Discord: one HTTP server for the API and CDN, a second for the media host, and the
 * gateway, all on loopback. Each request to the API server goes to handle. A queued scripted
 * answer there takes precedence over everything else. Otherwise answer sends API paths through
 * authorization, denied paths and rate limits to answerApi, and every other path to the CDN files.
 * Both servers log each request into a shared, bounded log under one mutex. Placeholders in reply
 * bodies are replaced with the actual origins. start must bind and launch before requests are
 * served; stop wakes stalled handlers, closes connections and joins the threads.
 */
#include "tools/fake-discord/FakeDiscord.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <httplib.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <thread>

#include "tools/fake-discord/ApiRoutes.h"
#include "tools/fake-discord/InvalidRequests.h"
#include "tools/fake-discord/PlaceholderMedia.h"
#include "tools/fake-discord/RateLimitBuckets.h"

namespace sw::fake {

namespace {

constexpr std::string_view API_PREFIX = "/api/v10";
constexpr std::string_view ORIGIN_PLACEHOLDER = "{origin}";
constexpr std::string_view MEDIA_ORIGIN_PLACEHOLDER = "{media_origin}";

// Port 0 for any family other than IPv4 or IPv6, which never equals a bound port.
std::uint16_t portOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) {
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    }
    if (address.ss_family == AF_INET6) {
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    }
    return 0;
}

// The server library gives handlers no socket, so connections are found by their ports: those
// whose local port is the server's and, when `remotePort` is given, whose peer uses that port.
// Shutting one down closes it at once: the client sees the connection end without an answer.
void shutDownConnections(int localPort, std::optional<int> remotePort) {
    // Every open descriptor of the process is examined, so sockets from any server in the process
    // are candidates; only the port match selects them.
    DIR* fds = opendir("/proc/self/fd");
    if (fds == nullptr) {
        return;
    }
    while (const dirent* entry = readdir(fds)) {
        const int fd = std::atoi(entry->d_name);
        struct stat info {};
        // Skips the standard streams and the descriptor that is listing the directory itself.
        if (fd <= 2 || fd == dirfd(fds) || fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) {
            continue;
        }
        sockaddr_storage local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        // A listening socket has no peer, so getpeername fails and the accept loop is left
        // running.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) == 0 &&
            getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0 &&
            portOf(local) == localPort && (!remotePort || portOf(peer) == *remotePort)) {
            shutdown(fd, SHUT_RDWR);
        }
    }
    closedir(fds);
}

// GIF stickers live on Discord's media host only; its CDN does not serve them.
bool isGifStickerPath(std::string_view path) {
    return path.starts_with("/stickers/") && path.ends_with(".gif");
}

// The search resumes after the inserted origin, so text inside it is never rescanned. Each
// occurrence is replaced; a body without the placeholder comes back unchanged.
std::string replacePlaceholder(std::string body, std::string_view placeholder, const std::string& origin) {
    for (auto at = body.find(placeholder); at != std::string::npos;
         at = body.find(placeholder, at + origin.size())) {
        body.replace(at, placeholder.size(), origin);
    }
    return body;
}

}  // namespace

struct FakeDiscord::Impl {
    // Members initialize in declaration order, so `world` must stay declared before `searches` and
    // `gateway`, which are built from it. The gateway's callback logs through `record`, whose
    // mutex and log are declared earlier.
    explicit Impl(World w)
        : world(std::move(w)),
          searches(world.data().pendingSearches),
          gateway(world, [this](const GatewayEvent& event) { recordGatewayEvent(event); }) {
        signer.setEnabled(world.data().signedAttachments);
    }

    World world;
    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::string origin;
    // Discord's media host (media.discordapp.net), on a port of its own.
    httplib::Server mediaServer;
    std::thread mediaThread;
    int mediaPort = 0;
    std::string mediaOrigin;

    mutable std::mutex mutex;
    std::condition_variable wake;  // ends stalls when the server stops
    bool stopping = false;
    struct Script {
        std::string path;
        bool exactPath = false;
        std::deque<ScriptedResponse> answers;
    };
    std::vector<Script> scripts;
    std::deque<LoggedRequest> log;
    std::size_t logLimit = SIZE_MAX;
    std::function<void(const std::string&)> warn;
    std::function<void(const LoggedRequest&)> requestHandler;
    InvalidRequests invalidRequests;
    RateLimitBuckets rateLimits;
    SearchReadiness searches;
    AttachmentSigner signer;
    FakeGateway gateway;

    // Gateway events share the request log, so tests read both in one ordered list.
    void recordGatewayEvent(const GatewayEvent& event) {
        LoggedRequest entry;
        entry.method = "GATEWAY";
        entry.path = "/gateway/" + event.name;
        entry.query = event.detail;
        entry.status = event.code;
        entry.at = std::chrono::steady_clock::now();
        record(std::move(entry));
    }

    void install() {
        // Enough workers for benchmarks with many concurrent callers on kept-alive connections.
        server.new_task_queue = [] { return new httplib::ThreadPool(64); };
        server.set_keep_alive_max_count(100'000);
        server.set_keep_alive_timeout(10);
        server.set_tcp_nodelay(true);
        // The library's default also sets SO_REUSEPORT, which lets a second server share a port
        // already in use instead of failing.
        const auto reuseAddress = [](int sock) {
            int yes = 1;
            setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        };
        // Installing any socket option callback replaces the library's default, so only
        // SO_REUSEADDR is set on both servers.
        server.set_socket_options(reuseAddress);
        mediaServer.set_socket_options(reuseAddress);
        mediaServer.set_keep_alive_timeout(10);
        const auto mediaHandler = [this](const httplib::Request& req, httplib::Response& res) {
            handleMedia(req, res);
        };
        // The media host takes only GET; the API server routes all five methods to one handler,
        // and `answer` picks out non-GET API calls.
        mediaServer.Get(".*", mediaHandler);
        const auto handler = [this](const httplib::Request& req, httplib::Response& res) {
            handle(req, res);
        };
        server.Get(".*", handler);
        server.Post(".*", handler);
        server.Put(".*", handler);
        server.Patch(".*", handler);
        server.Delete(".*", handler);
    }

    // The target as sent, percent-encoding kept, unlike the decoded `req.path`; signatures and
    // scripts match on this form.
    static std::string rawPath(const httplib::Request& req) {
        return req.target.substr(0, req.target.find('?'));
    }

    static LoggedRequest entryFor(const httplib::Request& req, const std::string& host) {
        LoggedRequest entry;
        entry.origin = host;
        entry.method = req.method;
        entry.path = rawPath(req);
        const auto query = req.target.find('?');
        entry.query = query == std::string::npos ? "" : req.target.substr(query + 1);
        for (const auto& [name, value] : req.headers) {
            // The server library adds these itself; they were not sent.
            if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" &&
                name != "LOCAL_PORT") {
                entry.headers.emplace_back(name, value);
            }
        }
        entry.at = std::chrono::steady_clock::now();
        return entry;
    }

    // The handler runs under the mutex, which keeps calls one at a time. It must not call
    // FakeDiscord methods that lock it, since std::mutex is not recursive. The log then drops its
    // oldest entries down to the limit, which is unbounded (SIZE_MAX) by default.
    void record(LoggedRequest entry) {
        std::lock_guard lock(mutex);
        if (requestHandler) {
            requestHandler(entry);
        }
        log.push_back(std::move(entry));
        while (log.size() > logLimit) {
            log.pop_front();
        }
    }

    // Scripts are tried in the order they were added, and an exhausted one is skipped. E.g. with
    // "/api/v10/channels" holding one answer and "/api/v10/channels/1" two, the first request to
    // channel 1 uses the first script and the next two use the second.
    std::optional<ScriptedResponse> nextScripted(const std::string& path) {
        std::lock_guard lock(mutex);
        for (auto& [prefix, exactPath, answers] : scripts) {
            if (!answers.empty() && (exactPath ? path == prefix : path.starts_with(prefix))) {
                auto answer = std::move(answers.front());
                answers.pop_front();
                return answer;
            }
        }
        return std::nullopt;
    }

    std::string withOrigins(std::string body) const {
        return replacePlaceholder(replacePlaceholder(std::move(body), MEDIA_ORIGIN_PLACEHOLDER, mediaOrigin),
                                  ORIGIN_PLACEHOLDER, origin);
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        auto entry = entryFor(req, origin);
        // The entry is logged before the stall or drop, so a test sees the request while it is
        // still being held. Scripted answers bypass rate limits, invalid-request counting and
        // origin substitution.
        if (auto scripted = nextScripted(rawPath(req))) {
            entry.status = scripted->dropConnection ? 500 : scripted->status;
            record(std::move(entry));
            answerScripted(req, res, *scripted);
            return;
        }
        const auto reply = answer(req);
        // Runs before the entry is logged, so a warning is stored on the request that caused it.
        countInvalid(req, reply, entry);
        entry.status = reply.status;
        for (const auto& [name, value] : reply.headers) {
            if (name == "x-ratelimit-scope") {
                entry.limitScope = value;
            }
        }
        record(std::move(entry));
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers) {
            res.set_header(name, value);
        }
        res.set_content(withOrigins(reply.body), reply.contentType);
    }

    // The media host serves the CDN's files, GIF stickers included, and no API.
    void handleMedia(const httplib::Request& req, httplib::Response& res) {
        auto entry = entryFor(req, mediaOrigin);
        // An API path on the media host gets a plain 404, as it does for any path missing from the
        // CDN.
        const Reply reply = req.path.starts_with(API_PREFIX) ? Reply{404, "text/plain", "404: Not Found", {}}
                                                             : mediaFile(req);
        entry.status = reply.status;
        record(std::move(entry));
        res.status = reply.status;
        res.set_content(withOrigins(reply.body), reply.contentType);
    }

    void countInvalid(const httplib::Request& req, const Reply& reply, LoggedRequest& entry) {
        if (!req.path.starts_with(API_PREFIX)) {
            return;
        }
        // An unknown or missing token is counted under the empty token and user id.
        const auto* grant = world.grant(req.get_header_value("Authorization"));
        const bool shared = std::any_of(reply.headers.begin(), reply.headers.end(), [](const auto& header) {
            return header.first == "x-ratelimit-scope" && header.second == "shared";
        });
        auto warning = invalidRequests.count(grant ? grant->token : "", grant ? grant->userId : "",
                                             reply.status, shared);
        if (!warning) {
            return;
        }
        entry.warning = warning->text;
        // Copied under the lock and called after it is released, so a warning handler may itself
        // take the mutex.
        std::function<void(const std::string&)> handler;
        {
            std::lock_guard lock(mutex);
            handler = warn;
        }
        // Once per crossing, not on every request past it.
        if (handler && warning->first) {
            handler(entry.warning);
        }
    }

    void answerScripted(const httplib::Request& req, httplib::Response& res,
                        const ScriptedResponse& scripted) {
        // wait_for releases the mutex while waiting. It returns early once stop sets `stopping`
        // and notifies, so a long stall cannot hold up shutdown.
        if (scripted.stall.count() > 0) {
            std::unique_lock lock(mutex);
            wake.wait_for(lock, scripted.stall, [this] { return stopping; });
        }
        if (scripted.dropConnection) {
            // Matching the peer's port closes only this client's connection. The 500 set
            // afterwards is never sent, because the socket is already shut.
            shutDownConnections(req.local_port, req.remote_port);
            res.status = 500;
            return;
        }
        res.status = scripted.status;
        std::string contentType = "application/json";
        for (const auto& [name, value] : scripted.headers) {
            // Content-Type is passed through set_content instead of being set as a header. An
            // empty body sends no content, so that header is then dropped too.
            if (strcasecmp(name.c_str(), "content-type") == 0) {
                contentType = value;
            } else {
                res.set_header(name, value);
            }
        }
        if (!scripted.body.empty()) {
            res.set_content(scripted.body, contentType);
        }
    }

    Reply answer(const httplib::Request& req) {
        // Only "/api/v10" itself or "/api/v10/..." counts as the API; e.g. "/api/v100/x" falls
        // through to the CDN.
        if (!req.path.starts_with(API_PREFIX) ||
            (req.path.size() > API_PREFIX.size() && req.path[API_PREFIX.size()] != '/')) {
            return cdn(req);
        }
        // HEAD is answered like GET; every other method on the API gets 405 with code 0, before
        // any token check.
        if (req.method != "GET" && req.method != "HEAD") {
            return errorReply(405, "405: Method Not Allowed", 0);
        }
        const auto apiPath = std::string_view(req.path).substr(API_PREFIX.size());
        // Where the gateway is, asked without a token as Discord allows.
        if (apiPath == "/gateway") {
            return {200,
                    "application/json",
                    boost::json::serialize(boost::json::object{{"url", gateway.origin()}}),
                    {}};
        }
        const auto* grant = world.grant(req.get_header_value("Authorization"));
        if (grant == nullptr) {
            return unauthorizedReply();
        }
        // Prefix match on the path after "/api/v10"; e.g. "/guilds/7" also denies
        // "/guilds/7/members".
        for (const auto& prefix : grant->deniedPaths) {
            if (apiPath.starts_with(prefix)) {
                return errorReply(403, "Missing Access", 50001);
            }
        }
        std::vector<std::pair<std::string, std::string>> limitHeaders;
        // A 429 from the limiter is returned as is. Otherwise the limiter fills `limitHeaders`,
        // which are appended to the world's answer below.
        if (auto limited = rateLimits.admit(grant->token, routeBucketKey(apiPath), limitHeaders)) {
            return *limited;
        }
        QueryParams query;
        // `req.params` can hold a name more than once; assignment leaves the last value, as
        // QueryParams expects.
        for (const auto& [name, value] : req.params) {
            query[name] = value;
        }
        ServingState state{searches, signer};
        auto reply = answerApi(world, *grant, apiPath, query, state);
        reply.headers.insert(reply.headers.end(), limitHeaders.begin(), limitHeaders.end());
        return reply;
    }

    Reply cdn(const httplib::Request& req) {
        // Only the API origin refuses GIF stickers; `handleMedia` goes straight to `mediaFile` and
        // serves them.
        if (isGifStickerPath(req.path)) {
            return {404, "text/plain", "404: Not Found", {}};
        }
        return mediaFile(req);
    }

    Reply mediaFile(const httplib::Request& req) {
        // Signing off, or a path outside the attachment folders, skips the check. When a parameter
        // is missing, get_param_value gives an empty string, which check rejects. Unsigned,
        // tampered and expired addresses all get the same 404 text.
        if (signer.enabled() && AttachmentSigner::isAttachmentPath(req.path) &&
            signer.check(rawPath(req), req.get_param_value("ex"), req.get_param_value("is"),
                         req.get_param_value("hm")) != AttachmentSigner::Verdict::valid) {
            return {404, "text/plain", "This content is no longer available.", {}};
        }
        const auto& files = world.data().cdn;
        // Files are looked up by the decoded path, so a percent-encoded name still finds its
        // entry.
        if (const auto found = files.find(req.path); found != files.end()) {
            return {200, found->second.contentType, found->second.bytes, {}};
        }
        if (world.data().placeholderMedia) {
            if (auto file = placeholderMedia(req.path)) {
                return {200, file->contentType, std::move(file->bytes), {}};
            }
        }
        return {404, "text/plain", "404: Not Found", {}};
    }
};

FakeDiscord::FakeDiscord(World world) : impl_(std::make_unique<Impl>(std::move(world))) {
    impl_->install();
}

FakeDiscord::~FakeDiscord() {
    stop();
}

void FakeDiscord::start(int port) {
    if (impl_->thread.joinable()) {
        throw std::logic_error("the server is already running");
    }
    // With port 0 the library reports the port it chose. With a given port it only reports
    // success, so the given port is kept, or -1 on failure.
    const int bound = port == 0 ? impl_->server.bind_to_any_port("127.0.0.1")
                                : (impl_->server.bind_to_port("127.0.0.1", port) ? port : -1);
    if (bound <= 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1:" + std::to_string(port) +
                                 " (is the port in use?)");
    }
    // The media host always takes any free port.
    const int mediaBound = impl_->mediaServer.bind_to_any_port("127.0.0.1");
    if (mediaBound <= 0) {
        throw std::runtime_error("cannot listen on 127.0.0.1 for the media host");
    }
    // Origins are set before the threads start, so the first handled request already substitutes
    // the right origins.
    impl_->port = bound;
    impl_->origin = "http://127.0.0.1:" + std::to_string(bound);
    impl_->mediaPort = mediaBound;
    impl_->mediaOrigin = "http://127.0.0.1:" + std::to_string(mediaBound);
    {
        std::lock_guard lock(impl_->mutex);
        // Reset so that stalls wait their full time again after a stop and restart.
        impl_->stopping = false;
    }
    impl_->gateway.start();
    // listen_after_bind blocks until the server is stopped, hence a thread per server.
    impl_->thread = std::thread([this] { impl_->server.listen_after_bind(); });
    impl_->mediaThread = std::thread([this] { impl_->mediaServer.listen_after_bind(); });
    // Return only once the accept loops run, so a test's first request never races the start.
    const auto running = [this] { return impl_->server.is_running() && impl_->mediaServer.is_running(); };
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!running() && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop joins both threads, so no thread is left running when start throws.
    if (!running()) {
        stop();
        throw std::runtime_error("the server did not start serving on " + impl_->origin);
    }
}

void FakeDiscord::stop() {
    // Nothing to do before a start, after a failed bind, or on a second call, so the destructor
    // can always call it.
    if (!impl_->thread.joinable()) {
        return;
    }
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    // Wake stalled handlers before stopping the servers, so the joins below do not wait out a
    // stall.
    impl_->wake.notify_all();
    impl_->server.stop();
    impl_->mediaServer.stop();
    // Idle kept-alive connections would hold the workers until their time-out.
    shutDownConnections(impl_->port, std::nullopt);
    shutDownConnections(impl_->mediaPort, std::nullopt);
    impl_->thread.join();
    impl_->mediaThread.join();
    // The gateway stops last, after the HTTP threads that could still log through it have ended.
    impl_->gateway.stop();
}

int FakeDiscord::port() const {
    return impl_->port;
}

std::string FakeDiscord::origin() const {
    return impl_->origin;
}

std::string FakeDiscord::mediaOrigin() const {
    return impl_->mediaOrigin;
}

void FakeDiscord::script(std::string pathPrefix, std::vector<ScriptedResponse> responses, bool exactPath) {
    std::lock_guard lock(impl_->mutex);
    // Appended after earlier scripts, which take precedence for paths both match.
    impl_->scripts.push_back({std::move(pathPrefix), exactPath,
                              std::deque<ScriptedResponse>(std::make_move_iterator(responses.begin()),
                                                           std::make_move_iterator(responses.end()))});
}

void FakeDiscord::setSearchNotReady(PendingSearch pending) {
    impl_->searches.setPending(pending);
}

void FakeDiscord::setSignedAttachments(bool enabled) {
    impl_->signer.setEnabled(enabled);
}

void FakeDiscord::configureGateway(GatewayConfig config) {
    impl_->gateway.configure(config);
}

std::string FakeDiscord::gatewayOrigin() const {
    return impl_->gateway.origin();
}

void FakeDiscord::setRateLimits(RateLimitConfig config) {
    // Both are configured on every call, so invalid-request counting follows the config even when
    // `enabled` is false.
    impl_->rateLimits.configure(config);
    impl_->invalidRequests.configure(config.invalidRequestLimit, config.invalidRequestWindowSeconds);
}

std::vector<LoggedRequest> FakeDiscord::requests() const {
    std::lock_guard lock(impl_->mutex);
    return {impl_->log.begin(), impl_->log.end()};
}

void FakeDiscord::setRequestLogLimit(std::size_t count) {
    std::lock_guard lock(impl_->mutex);
    impl_->logLimit = count;
    // Trims at once rather than at the next request; a count of 0 empties the log.
    while (impl_->log.size() > count) {
        impl_->log.pop_front();
    }
}

void FakeDiscord::onWarning(std::function<void(const std::string&)> handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->warn = std::move(handler);
}

void FakeDiscord::onRequest(std::function<void(const LoggedRequest&)> handler) {
    std::lock_guard lock(impl_->mutex);
    impl_->requestHandler = std::move(handler);
}

void FakeDiscord::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->log.clear();
}

}  // namespace sw::fake
