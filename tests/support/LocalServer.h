#pragma once

#include <httplib.h>

#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace sw::testing {

// Runs a cpp-httplib server, its routes already set, on 127.0.0.1 and a free port until destroyed.
class LocalServer {
  public:
    explicit LocalServer(std::unique_ptr<httplib::Server> server);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by the path.
    std::string url(std::string_view path) const;

  private:
    std::unique_ptr<httplib::Server> server_;
    int port_ = 0;
    std::thread thread_;
};

}  // namespace sw::testing
