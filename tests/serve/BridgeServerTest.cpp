#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "cli/serve/BridgeServer.h"

namespace sw::serve {
namespace {

constexpr char SECRET[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

class BridgeServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        commands_.add("echo", {{"text", app::ArgType::String}}, [](const boost::json::object& args) {
            return app::CommandResult::success(args.at("text"));
        });
        commands_.add("notify", {}, [this](const boost::json::object&) {
            events_.emit("progress", {{"percent", 50}});
            return app::CommandResult::success();
        });
        ASSERT_TRUE(server_.bind(0));
        thread_ = std::thread([this] { server_.run(); });
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_.port());
        client_->set_read_timeout(5, 0);
        host_ = "127.0.0.1:" + std::to_string(server_.port());
    }
    void TearDown() override {
        server_.stop();
        thread_.join();
    }

    httplib::Result call(const std::string& name, const std::string& body, httplib::Headers headers) {
        headers.emplace("Host", host_);
        return client_->Post(("/bridge/call/" + name).c_str(), headers, body, "application/json");
    }
    httplib::Headers withSecret(httplib::Headers headers = {}) {
        headers.emplace(BridgeServer::SECRET_HEADER, SECRET);
        return headers;
    }

    app::CommandTable commands_;
    ServerSentEvents events_;
    BridgeServer server_{commands_, events_, SECRET};
    std::thread thread_;
    std::unique_ptr<httplib::Client> client_;
    std::string host_;
};

TEST_F(BridgeServerTest, AnswersCallsThatCarryTheSecret) {
    auto ok = call("echo", R"({"text":"héllo"})",
                   withSecret({{"Origin", "http://127.0.0.1:" + std::to_string(server_.port())}}));
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->status, 200);
    EXPECT_EQ(ok->body, R"({"ok":true,"value":"héllo"})");

    // The table's own rejections and broken argument text come back as failed commands.
    auto unknown = call("nope", "{}", withSecret());
    EXPECT_EQ(unknown->body, R"({"ok":false,"error":"command nope not found"})");
    auto badArgs = call("echo", R"({"text":256})", withSecret());
    EXPECT_NE(badArgs->body.find(R"("ok":false)"), std::string::npos);
    auto broken = call("echo", "{", withSecret());
    EXPECT_NE(broken->body.find(R"("ok":false,"error":"invalid args for command echo)"), std::string::npos);
}

TEST_F(BridgeServerTest, RefusesCallsWithoutTheSecretOrFromElsewhere) {
    const std::string port = std::to_string(server_.port());
    struct Case {
        const char* what;
        httplib::Headers headers;
        std::string host;
        int status;
    };
    const Case cases[] = {
        {"no secret", {}, host_, 401},
        {"a wrong secret", {{BridgeServer::SECRET_HEADER, std::string(64, 'x')}}, host_, 401},
        {"a foreign origin", withSecret({{"Origin", "https://evil.example"}}), host_, 403},
        {"a look-alike origin", withSecret({{"Origin", "http://127.0.0.1:" + port + ".evil.example"}}), host_,
         403},
        {"another host name (DNS rebinding)", withSecret(), "evil.example:" + port, 421},
    };
    for (const Case& c : cases) {
        httplib::Headers headers = c.headers;
        headers.emplace("Host", c.host);
        auto res = client_->Post("/bridge/call/echo", headers, R"({"text":"x"})", "application/json");
        ASSERT_TRUE(res) << c.what;
        EXPECT_EQ(res->status, c.status) << c.what;
        EXPECT_EQ(res->body.find("\"ok\""), std::string::npos) << c.what;
    }
}

TEST_F(BridgeServerTest, ServesThePageButNothingElse) {
    auto page = client_->Get("/", {{"Host", host_}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_NE(page->body.find("<title>Quirevault - Scrollwise</title>"), std::string::npos);
    EXPECT_EQ(client_->Get("/../CMakeLists.txt", {{"Host", host_}})->status, 404);
    EXPECT_EQ(client_->Get("/", {{"Host", "attacker.example:" + std::to_string(server_.port())}})->status,
              421);
}

TEST_F(BridgeServerTest, StreamsEventsToThePage) {
    std::string received;
    std::atomic<bool> framed = false;
    std::thread reader([&] {
        httplib::Client events("127.0.0.1", server_.port());
        events.set_read_timeout(5, 0);
        events.Get("/bridge/events", withSecret({{"Host", host_}}), [&](const char* data, size_t size) {
            received.append(data, size);
            framed = received.find("\n\n") != std::string::npos;
            return !framed;  // stop after the first frame
        });
    });
    // The command may run before the stream is open; repeat until a frame arrives.
    for (int i = 0; i < 100 && !framed; ++i) {
        call("notify", "{}", withSecret());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    reader.join();
    EXPECT_EQ(received.substr(0, received.find("\n\n") + 2), "event: progress\ndata: {\"percent\":50}\n\n");
}

}  // namespace
}  // namespace sw::serve
