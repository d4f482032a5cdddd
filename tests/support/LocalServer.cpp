/*
 * Runs an already-routed cpp-httplib server on a free loopback port in a background thread. The
 * constructor returns only once the server is running, and the destructor stops and joins that
 * thread.
 */
#include "support/LocalServer.h"

#include <chrono>
#include <stdexcept>

namespace sw::testing {

LocalServer::LocalServer(std::unique_ptr<httplib::Server> server) : server_(std::move(server)) {
    // Keep connections open across many requests so that reuse can be observed.
    server_->set_keep_alive_max_count(1000);
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0)
        throw std::runtime_error("could not bind a local test server");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls each millisecond so no test requests before listening starts; on timeout it stops and
    // joins first, so no thread outlives the throw.
    while (!server_->is_running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            server_->stop();
            thread_.join();
            throw std::runtime_error("the local test server did not start");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

LocalServer::~LocalServer() {
    // stop must come before join, because listen_after_bind blocks until the server is stopped.
    server_->stop();
    thread_.join();
}

std::string LocalServer::url(std::string_view path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

}  // namespace sw::testing
