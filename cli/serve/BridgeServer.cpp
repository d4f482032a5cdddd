#include "cli/serve/BridgeServer.h"

#include <httplib.h>
#include <openssl/crypto.h>
#include <openssl/rand.h>

#include <stdexcept>

#include "page/embed/PageAssets.h"

namespace sw::serve {
namespace {

constexpr auto KEEP_ALIVE = std::chrono::seconds(15);
// Relayed requests, downloads and event streams each hold a worker while they last.
constexpr size_t WORKERS = 32;
constexpr char LOOPBACK[] = "127.0.0.1";

void refuse(httplib::Response& response, int status, const std::string& why) {
    response.status = status;
    response.set_content(why, "text/plain; charset=utf-8");
}

}  // namespace

BridgeServer::BridgeServer(const app::CommandTable& commands, ServerSentEvents& events, std::string secret)
    : commands_(commands),
      events_(events),
      secret_(std::move(secret)),
      server_(std::make_unique<httplib::Server>()) {
    server_->new_task_queue = [] { return new httplib::ThreadPool(WORKERS); };
    routes();
}

BridgeServer::~BridgeServer() = default;

std::string BridgeServer::newSecret() {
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
    if (port == 0) {
        port_ = server_->bind_to_any_port(LOOPBACK);
        return port_ > 0;
    }
    if (!server_->bind_to_port(LOOPBACK, port))
        return false;
    port_ = port;
    return true;
}

std::string BridgeServer::pageUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/#sw-secret=" + secret_;
}

void BridgeServer::run() {
    server_->listen_after_bind();
}

void BridgeServer::stop() {
    events_.closeAll();
    server_->stop();
}

bool BridgeServer::allowedHost(const httplib::Request& request) const {
    const std::string host = request.get_header_value("Host");
    const std::string port = ":" + std::to_string(port_);
    return host == LOOPBACK + port || host == "localhost" + port;
}

bool BridgeServer::allowedOrigin(const httplib::Request& request) const {
    if (!request.has_header("Origin"))
        return true;  // not a cross-origin browser request
    const std::string origin = request.get_header_value("Origin");
    const std::string port = ":" + std::to_string(port_);
    return origin == std::string("http://") + LOOPBACK + port || origin == "http://localhost" + port;
}

bool BridgeServer::hasSecret(const httplib::Request& request) const {
    const std::string given = request.get_header_value(SECRET_HEADER);
    return given.size() == secret_.size() && CRYPTO_memcmp(given.data(), secret_.data(), secret_.size()) == 0;
}

void BridgeServer::routes() {
    server_->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        if (!allowedHost(request)) {
            refuse(response, 421, "Scrollwise only answers on 127.0.0.1 or localhost.");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!allowedOrigin(request)) {
            refuse(response, 403, "Requests from other sites are refused.");
            return httplib::Server::HandlerResponse::Handled;
        }
        const bool bridge = request.path.rfind("/bridge/", 0) == 0;
        if (bridge && !hasSecret(request)) {
            refuse(response, 401, "Open Scrollwise from the address that scrollwise-cli serve printed.");
            return httplib::Server::HandlerResponse::Handled;
        }
        response.set_header("X-Content-Type-Options", "nosniff");
        response.set_header("Referrer-Policy", "no-referrer");
        response.set_header("Cache-Control", "no-store");
        return httplib::Server::HandlerResponse::Unhandled;
    });

    server_->Post(
        R"(/bridge/call/([^/]+))", [this](const httplib::Request& request, httplib::Response& response) {
            response.set_content(commands_.call(request.matches[1].str(), request.body), "application/json");
        });

    server_->Get("/bridge/events", [this](const httplib::Request&, httplib::Response& response) {
        auto stream = events_.open();
        response.set_chunked_content_provider(
            "text/event-stream",
            [stream](size_t, httplib::DataSink& sink) {
                const auto frames = stream->next(KEEP_ALIVE);
                if (!frames) {
                    sink.done();
                    return true;
                }
                // A comment line keeps idle connections open and finds readers that went away.
                const std::string text = frames->empty() ? std::string(": keep-alive\n\n") : *frames;
                return sink.write(text.data(), text.size());
            },
            [this, stream](bool) { events_.close(stream); });
    });

    server_->Get(R"(/.*)", [](const httplib::Request& request, httplib::Response& response) {
        const auto asset = page::findPageAsset(request.path);
        if (!asset) {
            refuse(response, 404, "Not found.");
            return;
        }
        response.set_content(reinterpret_cast<const char*>(asset->bytes.data()), asset->bytes.size(),
                             std::string(asset->mimeType));
    });
}

}  // namespace sw::serve
