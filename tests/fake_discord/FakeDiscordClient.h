/*
 * Test helpers for talking to a FakeDiscord over real HTTP. Served owns the server and starts it
 * before creating the httplib client on its origin. get sends an optional Authorization header,
 * and api builds on it for /api/v10 routes. idText reads an object's "id" string.
 */
#pragma once

#include <gtest/gtest.h>
#include <httplib.h>

#include <boost/json.hpp>
#include <string>

#include "tools/fake-discord/FakeDiscord.h"

namespace sw::fake::testing {

// A started server and a plain HTTP client on its loopback origin.
class Served {
  public:
    // The client is built only after start(), from the origin of the started server.
    explicit Served(World world) : server_(std::move(world)) {
        server_.start();
        client_ = std::make_unique<httplib::Client>(server_.origin());
    }

    FakeDiscord& server() { return server_; }
    httplib::Client& client() { return *client_; }

    // An empty token sends no Authorization header at all, which the tests use for unauthenticated
    // requests.
    httplib::Result get(const std::string& path, const std::string& token = "user-token") {
        httplib::Headers headers;
        if (!token.empty()) {
            headers.emplace("Authorization", token);
        }
        return client_->Get(path, headers);
    }

    // GET under /api/v10 expecting `status`; the body parsed as JSON.
    boost::json::value api(const std::string& path, int status = 200,
                           const std::string& token = "user-token") {
        const auto result = get("/api/v10" + path, token);
        // A failed connection or read is turned into a test failure that shows httplib's error
        // text.
        if (!result) {
            ADD_FAILURE() << path << ": no answer (" << httplib::to_string(result.error()) << ")";
            // Returns JSON null, so any at() or as_array() the caller then applies throws and ends
            // the test.
            return nullptr;
        }
        EXPECT_EQ(result->status, status) << path << ": " << result->body;
        // boost::json::parse throws on a body that is not JSON, so this helper suits only API
        // answers.
        return boost::json::parse(result->body);
    }

  private:
    FakeDiscord server_;
    std::unique_ptr<httplib::Client> client_;
};

// Throws through boost::json if the value has no "id" or that id is not a string.
inline std::string idText(const boost::json::value& object) {
    return std::string(object.at("id").as_string());
}

}  // namespace sw::fake::testing
