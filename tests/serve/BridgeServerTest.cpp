/*
 * Checks the local HTTP bridge through which a page calls commands and receives events. A fixture
 * binds BridgeServer to a free loopback port, runs it on its own thread, and stops and joins it
 * after each test. Calls go through an httplib client, while RawConnection sends what httplib will
 * not, such as endless headers or half-sent heads. The tests cover the secret header, the Origin
 * and Host checks, the headers that forbid framing, the event stream, and the limits on heads,
 * bodies, connections and open streams.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "cli/serve/BridgeServer.h"

namespace sw::serve {
namespace {

// A raw loopback connection, for requests no well-behaved client would send.
class RawConnection {
  public:
    explicit RawConnection(int port) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A failed connect leaves connected_ false, and send then writes nothing.
        connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        timeval limit{5, 0};
        // The five-second receive timeout makes recv return an error instead of blocking, so a
        // server that never answers cannot hang the test.
        setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~RawConnection() { close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    // Sends as much as the server takes; it may close the connection part-way.
    void send(std::string_view bytes) {
        while (connected_ && !bytes.empty()) {
            // MSG_NOSIGNAL makes a write to a connection the server has closed return an error
            // rather than raise SIGPIPE and end the test process; partial writes loop until all is
            // sent.
            const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent <= 0)
                return;
            bytes.remove_prefix(static_cast<size_t>(sent));
        }
    }
    // What arrives until the text is seen, the connection closes or five seconds pass.
    std::string receiveUntil(std::string_view wanted) {
        std::string received;
        char buffer[4096];
        while (received.find(wanted) == std::string::npos) {
            const ssize_t got = recv(fd_, buffer, sizeof buffer, 0);
            // 0 means the peer closed the connection, and -1 means an error or the timeout.
            if (got <= 0)
                break;
            received.append(buffer, static_cast<size_t>(got));
        }
        return received;
    }

  private:
    int fd_;
    bool connected_ = false;
};

// The secret the tests send; the wrong-secret case copies its length with 64 x characters.
constexpr char SECRET[] = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";

class BridgeServerTest : public ::testing::Test {
  protected:
    // Default limits; the crowded fixture below passes its own through the second constructor.
    BridgeServerTest() : BridgeServerTest(BridgeServer::Limits{}) {}
    explicit BridgeServerTest(BridgeServer::Limits limits) : server_(commands_, events_, SECRET, limits) {}

    void SetUp() override {
        commands_.add("echo", {{"text", app::ArgType::String}}, [](const boost::json::object& args) {
            return app::CommandResult::success(args.at("text"));
        });
        commands_.add("notify", {}, [this](const boost::json::object&) {
            events_.emit("progress", {{"percent", 50}});
            return app::CommandResult::success();
        });
        // Port 0 lets the system pick a free port, which is read back with port().
        ASSERT_TRUE(server_.bind(0));
        thread_ = std::thread([this] { server_.run(); });
        client_ = std::make_unique<httplib::Client>("127.0.0.1", server_.port());
        client_->set_read_timeout(5, 0);
        // The Host value that matches the bound address; the server answers other host names with
        // 421.
        host_ = "127.0.0.1:" + std::to_string(server_.port());
    }
    void TearDown() override {
        // stop comes first so that run returns and the join can finish.
        server_.stop();
        thread_.join();
    }

    httplib::Result call(const std::string& name, const std::string& body, httplib::Headers headers) {
        // Every call names the bound host, so only the headers under test differ.
        headers.emplace("Host", host_);
        return client_->Post(("/bridge/call/" + name).c_str(), headers, body, "application/json");
    }
    std::string rawHead(const std::string& requestLine, bool secret) const {
        // The head is left open, without its blank line, so callers can append more headers or end
        // it themselves.
        return requestLine + "\r\nHost: " + host_ + "\r\n" +
               (secret ? std::string(BridgeServer::SECRET_HEADER) + ": " + SECRET + "\r\n" : "");
    }
    void expectCallsStillAnswered() {
        auto ok = call("echo", R"({"text":"still here"})", withSecret());
        ASSERT_TRUE(ok);
        EXPECT_EQ(ok->body, R"({"ok":true,"value":"still here"})");
    }
    httplib::Headers withSecret(httplib::Headers headers = {}) {
        headers.emplace(BridgeServer::SECRET_HEADER, SECRET);
        return headers;
    }

    app::CommandTable commands_;
    ServerSentEvents events_;
    BridgeServer server_;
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
    // Each case is refused before the command runs, so no ok field appears in any body. An Origin
    // that only starts with the right address is refused, and a Host with another name is refused
    // with 421 even with the secret.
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
    // A path containing .. gets 404 rather than a file.
    EXPECT_EQ(client_->Get("/../CMakeLists.txt", {{"Host", host_}})->status, 404);
    EXPECT_EQ(client_->Get("/", {{"Host", "attacker.example:" + std::to_string(server_.port())}})->status,
              421);
}

TEST_F(BridgeServerTest, NoAnswerMayBeShownInAnotherSitesFrame) {
    std::vector<std::pair<std::string, httplib::Result>> answers;
    answers.emplace_back("the page", client_->Get("/", {{"Host", host_}}));
    answers.emplace_back("a call", call("echo", R"({"text":"x"})", withSecret()));
    answers.emplace_back("a call without the secret", call("echo", R"({"text":"x"})", {}));
    answers.emplace_back("a missing file", client_->Get("/missing", {{"Host", host_}}));
    for (const auto& [what, answer] : answers) {
        ASSERT_TRUE(answer) << what;
        // Every kind of answer, refusals and missing files included, carries both headers that
        // forbid framing.
        EXPECT_EQ(answer->get_header_value("Content-Security-Policy"), "frame-ancestors 'none'") << what;
        EXPECT_EQ(answer->get_header_value("X-Frame-Options"), "DENY") << what;
    }
    // The event stream never ends, so a raw connection reads just its head.
    RawConnection events(server_.port());
    events.send(rawHead("GET /bridge/events HTTP/1.1", true) + "\r\n");
    const std::string head = events.receiveUntil("\r\n\r\n");
    EXPECT_NE(head.find("Content-Security-Policy: frame-ancestors 'none'\r\n"), std::string::npos) << head;
    EXPECT_NE(head.find("X-Frame-Options: DENY\r\n"), std::string::npos) << head;
}

TEST_F(BridgeServerTest, StreamsEventsToThePage) {
    std::string received;
    std::atomic<bool> framed = false;
    std::thread reader([&] {
        httplib::Client events("127.0.0.1", server_.port());
        events.set_read_timeout(5, 0);
        // The receiver returns false after the first frame ended by a blank line, which makes
        // httplib stop reading so that Get returns.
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
    // A frame is an event line and a data line holding the JSON, ended by a blank line.
    EXPECT_EQ(received.substr(0, received.find("\n\n") + 2), "event: progress\ndata: {\"percent\":50}\n\n");
}

TEST_F(BridgeServerTest, BoundsWhatARequestMaySendBeforeAndAfterItsChecks) {
    // Endless header lines from a client that never showed the secret.
    RawConnection endless(server_.port());
    // No secret and no end of head: 2000 header lines of about 80 bytes each.
    endless.send(rawHead("POST /bridge/call/echo HTTP/1.1", false));
    for (int i = 0; i < 2000; ++i)
        endless.send("X-Filler-" + std::to_string(i) + ": " + std::string(64, 'a') + "\r\n");
    // The head limit answers 431, and the server still serves other clients afterwards.
    EXPECT_EQ(endless.receiveUntil("\r\n").substr(0, 12), "HTTP/1.1 431");
    expectCallsStillAnswered();

    // A body over the command's limit is refused by its announced length, or as it arrives.
    RawConnection announced(server_.port());
    // The announced 2000000 bytes exceed the limit, so 413 comes before any body is sent.
    announced.send(rawHead("POST /bridge/call/echo HTTP/1.1", true) + "Content-Length: 2000000\r\n\r\n");
    EXPECT_EQ(announced.receiveUntil("\r\n").substr(0, 12), "HTTP/1.1 413");
    RawConnection chunked(server_.port());
    chunked.send(rawHead("POST /bridge/call/echo HTTP/1.1", true) + "Transfer-Encoding: chunked\r\n\r\n");
    // Each chunk holds 0x100000 bytes; three of them pass the 2000000 refused above, so the
    // refusal comes while the body streams in.
    const std::string chunk = "100000\r\n" + std::string(0x100000, ' ') + "\r\n";
    for (int i = 0; i < 3; ++i)
        chunked.send(chunk);
    EXPECT_EQ(chunked.receiveUntil("\r\n").substr(0, 12), "HTTP/1.1 413");
    // Without the secret the body is not read at all, whatever its announced size.
    RawConnection stranger(server_.port());
    // 401 comes from the head alone, and the 100000000 announced bytes are never waited for.
    stranger.send(rawHead("POST /bridge/call/echo HTTP/1.1", false) + "Content-Length: 100000000\r\n\r\n");
    EXPECT_EQ(stranger.receiveUntil("\r\n").substr(0, 12), "HTTP/1.1 401");
    expectCallsStillAnswered();
}

// Few places, and deadlines far beyond the test: only making room can let a new request in.
BridgeServer::Limits crowdedLimits() {
    BridgeServer::Limits limits;
    limits.connections = 8;
    limits.headTime = std::chrono::minutes(10);
    limits.bodyTime = std::chrono::minutes(10);
    return limits;
}

class CrowdedBridgeServerTest : public BridgeServerTest {
  protected:
    CrowdedBridgeServerTest() : BridgeServerTest(crowdedLimits()) {}
};

TEST_F(CrowdedBridgeServerTest, HalfSentHeadsCannotLockThePageOut) {
    // The page's own connection, kept open between its calls.
    const std::string call = rawHead("POST /bridge/call/echo HTTP/1.1", true) + "Content-Length: 14\r\n\r\n";
    RawConnection page(server_.port());
    page.send(call + R"({"text":"one"})");
    // The connection stays open after this answer and is used again below.
    ASSERT_NE(page.receiveUntil("one\"}").find(R"({"ok":true,"value":"one"})"), std::string::npos);

    std::vector<std::unique_ptr<RawConnection>> halfSent;
    // 24 connections, three times the limit, each stopped part-way through its Host header without
    // the secret.
    for (size_t i = 0; i < 3 * crowdedLimits().connections; ++i) {
        halfSent.push_back(std::make_unique<RawConnection>(server_.port()));
        halfSent.back()->send("POST /bridge/call/echo HTTP/1.1\r\nHost: ");
    }
    // A new client is still answered, so half-sent connections were closed to make room.
    expectCallsStillAnswered();
    page.send(call + R"({"text":"two"})");
    EXPECT_NE(page.receiveUntil("two\"}").find(R"({"ok":true,"value":"two"})"), std::string::npos)
        << "a connection that showed the secret is not the one closed to make room";
}

TEST_F(BridgeServerTest, OpenEventStreamsAreLimitedAndNeverHoldBackCalls) {
    std::vector<std::unique_ptr<RawConnection>> streams;
    // Each stream's head is read to its blank line, so each stream is known to be open before the
    // next one starts.
    for (size_t i = 0; i < BridgeServer::MAX_EVENT_STREAMS; ++i) {
        streams.push_back(std::make_unique<RawConnection>(server_.port()));
        streams.back()->send(rawHead("GET /bridge/events HTTP/1.1", true) + "\r\n");
        EXPECT_EQ(streams.back()->receiveUntil("\r\n\r\n").substr(0, 15), "HTTP/1.1 200 OK");
    }
    RawConnection oneTooMany(server_.port());
    oneTooMany.send(rawHead("GET /bridge/events HTTP/1.1", true) + "\r\n");
    // One stream past MAX_EVENT_STREAMS is refused with 503, and plain calls still go through.
    EXPECT_EQ(oneTooMany.receiveUntil("\r\n").substr(0, 12), "HTTP/1.1 503");
    expectCallsStillAnswered();
}

TEST(ServerSentEvents, AReaderThatStopsReadingIsCutOffNotQueuedForWithoutEnd) {
    ServerSentEvents events;
    const auto stalled = events.open();
    // About 1 KB per event, some 5 MB in all, for a reader that never reads.
    const boost::json::value payload = {{"text", std::string(1000, 'x')}};
    for (int i = 0; i < 5000; ++i)
        events.emit("progress", payload);
    // With a zero wait nothing is returned: the backlog was not kept for the stalled reader.
    EXPECT_EQ(stalled->next(std::chrono::milliseconds(0)), std::nullopt);
    events.close(stalled);
}

TEST_F(BridgeServerTest, RefusesAPortAlreadyInUse) {
    app::CommandTable otherCommands;
    ServerSentEvents otherEvents;
    BridgeServer other(otherCommands, otherEvents, SECRET);
    // The fixture's server holds the port, so a second server cannot bind it, and the first keeps
    // serving.
    EXPECT_FALSE(other.bind(server_.port()));
    expectCallsStillAnswered();
}

}  // namespace
}  // namespace sw::serve
