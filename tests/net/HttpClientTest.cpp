/*
 * Runs the HTTP client against local httplib servers. Each test fixture gets its own server, whose
 * routes record requests, answer with chosen statuses, gzip, redirect chains, trickled or stalled
 * bodies, or wait for peers. Handlers that must block wait on a Gate, which the fixture destructor
 * opens. Four concurrent requests meet at a Rendezvous. Clients come from directOptions, so no
 * environment proxy takes part. Each test then reads the HttpResult: ok, response, error text,
 * errorKind and cause.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "engine/net/HttpClient.h"
#include "support/Gate.h"
#include "support/Gzip.h"
#include "support/LocalServer.h"
#include "support/TestCertificates.h"

using sw::net::DEFAULT_USER_AGENT;
using sw::net::HttpClient;
using sw::net::HttpErrorKind;
using sw::net::HttpRequest;
using sw::net::HttpResult;
using sw::net::ProxySettings;
using sw::testing::Gate;
using sw::testing::LocalServer;

namespace {

using namespace std::chrono_literals;

// Tests never go through a proxy the machine's environment happens to name.
HttpClient::Options directOptions() {
    HttpClient::Options options;
    options.proxy = ProxySettings{};
    return options;
}

// A copy of one request as the server saw it. values returns every value sent under a name, in
// order; an empty vector means the header was never sent.
struct Received {
    std::string method;
    std::string target;
    httplib::Headers headers;
    std::string body;
    // The client-side port of the connection, used to tell connections apart in the reuse test.
    int remotePort = 0;

    std::vector<std::string> values(const std::string& name) const {
        std::vector<std::string> found;
        for (auto [it, end] = headers.equal_range(name); it != end; ++it)
            found.push_back(it->second);
        return found;
    }
};

// Handlers run on server threads while the test thread reads, so both methods take the mutex.
// received returns a copy, so later records cannot change what a test is checking.
class Recorder {
  public:
    void record(const httplib::Request& request) {
        std::lock_guard lock(mutex_);
        received_.push_back(
            {request.method, request.target, request.headers, request.body, request.remote_port});
    }
    std::vector<Received> received() const {
        std::lock_guard lock(mutex_);
        return received_;
    }

  private:
    // Mutable, so the const received can still lock it.
    mutable std::mutex mutex_;
    std::vector<Received> received_;
};

// Lets requests through only once `expected` of them are in the handler at the same time.
class Rendezvous {
  public:
    explicit Rendezvous(int expected) : expected_(expected) {}
    // Each arrival wakes all waiters, and each rechecks the count. It returns false if fewer than
    // expected arrive within ten seconds. A client that sent requests one after another therefore
    // yields a 500 instead of a hang.
    bool arriveAndWait() {
        std::unique_lock lock(mutex_);
        ++arrived_;
        all_.notify_all();
        return all_.wait_for(lock, 10s, [&] { return arrived_ >= expected_; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable all_;
    int expected_;
    int arrived_ = 0;
};

// 2000 lines of 27 fixed bytes plus the index digits, 60,890 bytes in all, so the gzip body is far
// from trivial both whole and streamed.
const std::string LARGE_TEXT = [] {
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "message " + std::to_string(i) + " of a long channel\n";
    return text;
}();

class HttpClientTest : public ::testing::Test {
  protected:
    // Opens the gate in the destructor body, before any member is destroyed. server_ is declared
    // last, so it is torn down first. Handlers still blocked in /slow or /stalls return instead of
    // waiting out their ten seconds during shutdown.
    ~HttpClientTest() override { gate_.open(); }

    // Called from server_'s initialiser. The handlers capture this and use gate_, recorder_ and
    // rendezvous_. Those are declared before server_, so they are already constructed when the
    // server starts.
    std::unique_ptr<httplib::Server> routes() {
        auto server = std::make_unique<httplib::Server>();
        server->Get("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            recorder_.record(req);
            res.set_content("echo", "text/plain");
        });
        server->Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            recorder_.record(req);
            res.set_content("posted", "text/plain");
        });
        // The number in the path becomes the status, and a body is still sent, so non-2xx answers
        // can be checked for content.
        server->Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            res.set_content("status body", "text/plain");
        });
        server->Get("/gzip", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(sw::testing::gzip(LARGE_TEXT), "application/octet-stream");
        });
        // /hop/n redirects to /hop/n-1 with an X-Hop header until n is 0, so n is the number of
        // redirects to follow. For example, /hop/2 takes two hops to the final 'landed' response.
        server->Get(R"(/hop/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            const int left = std::stoi(req.matches[1]);
            if (left > 0) {
                res.set_header("X-Hop", std::to_string(left));
                res.set_redirect("/hop/" + std::to_string(left - 1));
            } else {
                res.set_header("X-Final", "yes");
                res.set_content("landed", "text/plain");
            }
        });
        server->Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            gate_.waitUpTo(10s);
            res.set_content("late", "text/plain");
        });
        // A byte every 200 ms for about two seconds: slow, but never stalled.
        server->Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
            // offset counts the bytes sent so far. After 12 one-byte writes, at 200 ms each or 2.4
            // s in all, the provider finishes.
            res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
                if (offset == 12) {
                    sink.done();
                    return true;
                }
                std::this_thread::sleep_for(200ms);
                return sink.write("x", 1);
            });
        });
        // The head, then nothing until the test ends.
        server->Get("/stalls", [this](const httplib::Request&, httplib::Response& res) {
            // The head goes out as soon as the provider is set; the single call then blocks on the
            // gate, so no body byte arrives during the test.
            res.set_chunked_content_provider("text/plain", [this](size_t, httplib::DataSink& sink) {
                gate_.waitUpTo(10s);
                sink.done();
                return true;
            });
        });
        // Echoes n so the test can check that results keep request order. The status is 200 only
        // if all four requests were in the handler together.
        server->Get("/together", [this](const httplib::Request& req, httplib::Response& res) {
            const bool met = rendezvous_.arriveAndWait();
            res.status = met ? 200 : 500;
            res.set_content(req.get_param_value("n"), "text/plain");
        });
        return server;
    }

    std::string url(std::string_view path) const { return server_.url(path); }

    Gate gate_;
    Recorder recorder_;
    // Four matches the number of requests sent by the performAll test; no other test calls
    // /together.
    Rendezvous rendezvous_{4};
    // Must stay the last member: routes() captures the members above, and the destructor relies on
    // server_ being torn down first.
    LocalServer server_{routes()};
};

// The first request relies on the defaults. The second supplies its own Accept and Range, and the
// test expects the caller's Accept to win. It also expects no Accept-Encoding to be added when a
// Range is asked for.
TEST_F(HttpClientTest, SendsTheDefaultHeadersAndLeavesTheCallersOwnAlone) {
    const HttpClient client(directOptions());
    ASSERT_TRUE(client.perform({.url = url("/echo")}).ok());
    ASSERT_TRUE(client
                    .perform({.url = url("/echo"),
                              .headers = {{"Accept", "application/json"}, {"Range", "bytes=0-9"}}})
                    .ok());

    const auto received = recorder_.received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[0].values("User-Agent"), std::vector<std::string>{std::string(DEFAULT_USER_AGENT)});
    EXPECT_EQ(received[0].values("Accept"), std::vector<std::string>{"*/*"});
    EXPECT_EQ(received[0].values("Accept-Encoding"), std::vector<std::string>{"gzip"});

    EXPECT_EQ(received[1].values("Accept"), std::vector<std::string>{"application/json"});
    EXPECT_TRUE(received[1].values("Accept-Encoding").empty()) << "no compression announced for a range";
}

// A 503 is a successful result carrying the status, body and headers. The header lookup with a
// lower-case name shows that names match regardless of case.
TEST_F(HttpClientTest, ErrorStatusesAreResponsesNotFailures) {
    const HttpClient client(directOptions());
    const HttpResult result = client.perform({.url = url("/status/503")});
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.response->status, 503);
    EXPECT_EQ(result.response->body, "status body");
    EXPECT_EQ(result.response->header("content-type"), "text/plain");
}

TEST_F(HttpClientTest, PostsTheBodyAsGiven) {
    const HttpClient client(directOptions());
    const HttpResult result = client.perform({.method = "POST", .url = url("/echo"), .body = "{\"a\":1}"});
    ASSERT_TRUE(result.ok()) << result.error;
    const auto received = recorder_.received();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].body, "{\"a\":1}");
    EXPECT_TRUE(received[0].values("Content-Type").empty()) << "no guessed form content type";
}

// The four bad headers are: a CR LF that would start a forged header line, a space in the name, an
// empty name, and a NUL byte. Each must fail as a Transport error whose text mentions the header.
TEST_F(HttpClientTest, RefusesHeadersThatWouldBreakTheRequestWithoutSendingIt) {
    const HttpClient client(directOptions());
    const std::vector<sw::net::HttpHeader> bad = {{"X-Split", "one\r\nX-Injected: two"},
                                                  {"Bad Name", "x"},
                                                  {"", "x"},
                                                  {"X-Nul", std::string("a\0b", 3)}};
    for (const auto& header : bad) {
        const HttpResult result = client.perform({.url = url("/echo"), .headers = {header}});
        EXPECT_FALSE(result.ok()) << header.name;
        EXPECT_EQ(result.errorKind, HttpErrorKind::Transport);
        EXPECT_NE(result.error.find("header"), std::string::npos) << result.error;
    }
    // A method containing a space would corrupt the request line the same way. The empty recorder
    // shows that none of these requests reached the server.
    EXPECT_FALSE(client.perform({.method = "GE T", .url = url("/echo")}).ok());
    EXPECT_TRUE(recorder_.received().empty());
}

TEST_F(HttpClientTest, InflatesGzipBodiesInMemoryAndWhenStreamed) {
    const HttpClient client(directOptions());
    const HttpResult whole = client.perform({.url = url("/gzip")});
    ASSERT_TRUE(whole.ok()) << whole.error;
    EXPECT_EQ(whole.response->body, LARGE_TEXT);

    std::string streamed;
    // With a sink, the inflated body goes to the callback chunk by chunk and response body stays
    // empty. Joining the chunks must give the original text.
    const HttpResult pieces = client.perform({.url = url("/gzip")}, [&](std::string_view chunk) {
        streamed.append(chunk);
        return true;
    });
    ASSERT_TRUE(pieces.ok()) << pieces.error;
    EXPECT_TRUE(pieces.response->body.empty());
    EXPECT_EQ(streamed, LARGE_TEXT);
}

// Even when the caller announces gzip itself, the body still comes back inflated rather than as
// raw compressed bytes.
TEST_F(HttpClientTest, DecodesTheBodyEvenWhenTheCallerAnnouncesTheEncoding) {
    const HttpClient client(directOptions());
    const HttpResult result = client.perform({.url = url("/gzip"), .headers = {{"Accept-Encoding", "gzip"}}});
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.response->body, LARGE_TEXT);
}

TEST_F(HttpClientTest, HeadOnlyEndsWhenTheResponseHeadHasArrived) {
    const HttpClient client(directOptions());
    // /stalls sends its head, then blocks. With headOnly, the call returns on the head, well
    // before the 2 s limit could fail it while reading the body.
    const HttpResult result = client.perform({.url = url("/stalls"), .totalTimeout = 2s, .headOnly = true});
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.response->status, 200);
    EXPECT_TRUE(result.response->body.empty());
    // Redirects are still followed to the final head.
    const HttpResult followed = client.perform({.url = url("/hop/2"), .headOnly = true});
    ASSERT_TRUE(followed.ok()) << followed.error;
    EXPECT_EQ(followed.response->header("X-Final"), "yes");
}

TEST_F(HttpClientTest, RedirectsCanBeLeftToTheCaller) {
    const HttpClient client(directOptions());
    const HttpResult result = client.perform({.url = url("/hop/2"), .followRedirects = false});
    ASSERT_TRUE(result.ok()) << result.error;
    EXPECT_EQ(result.response->status, 302);
    EXPECT_EQ(result.response->redirectUrl, url("/hop/1"));
}

// The client's 1 s total limit is shorter than /trickle's 2.4 s. The first call succeeding shows
// that a stall limit of 1 byte per 1 s window replaces the total limit. /stalls sends nothing
// after its head, so the same stall limit ends that call as TimedOut.
TEST_F(HttpClientTest, AStallLimitReplacesTheTotalTimeLimit) {
    HttpClient::Options options = directOptions();
    options.totalTimeout = 1s;
    const HttpClient client(options);
    const sw::net::StallLimit stall{.minBytesPerSecond = 1, .window = 1s};
    const HttpResult slow = client.perform({.url = url("/trickle"), .stallLimit = stall});
    ASSERT_TRUE(slow.ok()) << slow.error;
    EXPECT_EQ(slow.response->body, std::string(12, 'x'));

    const HttpResult stalled = client.perform({.url = url("/stalls"), .stallLimit = stall});
    EXPECT_FALSE(stalled.ok());
    EXPECT_EQ(stalled.cause, sw::net::HttpFailureCause::TimedOut) << stalled.error;
}

TEST_F(HttpClientTest, ASinkThatDeclinesStopsTheTransfer) {
    const HttpClient client(directOptions());
    // The sink refuses the first chunk, so the result is an Aborted failure, not a Transport one.
    const HttpResult result = client.perform({.url = url("/gzip")}, [](std::string_view) { return false; });
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.errorKind, HttpErrorKind::Aborted);
}

// /hop/10 needs exactly ten redirects and succeeds with only the final response's headers. /hop/11
// needs eleven and fails as a Transport error naming redirects.
TEST_F(HttpClientTest, FollowsAtMostTenRedirectsAndDescribesTheFinalResponse) {
    const HttpClient client(directOptions());
    const HttpResult ten = client.perform({.url = url("/hop/10")});
    ASSERT_TRUE(ten.ok()) << ten.error;
    EXPECT_EQ(ten.response->status, 200);
    EXPECT_EQ(ten.response->body, "landed");
    EXPECT_EQ(ten.response->header("X-Final"), "yes");
    EXPECT_FALSE(ten.response->header("X-Hop")) << "headers of the redirects are not mixed in";

    const HttpResult eleven = client.perform({.url = url("/hop/11")});
    EXPECT_FALSE(eleven.ok());
    EXPECT_EQ(eleven.errorKind, HttpErrorKind::Transport);
    EXPECT_NE(eleven.error.find("redirect"), std::string::npos) << eleven.error;
}

// The limit set on the client and the limit set on one request both end the /slow call after 200
// ms, while its handler is still waiting on the gate.
TEST_F(HttpClientTest, GivesUpWhenTheTotalTimeLimitPasses) {
    HttpClient::Options options = directOptions();
    options.totalTimeout = 200ms;
    const HttpClient shortLimit(options);
    const HttpResult clientLimit = shortLimit.perform({.url = url("/slow")});
    EXPECT_FALSE(clientLimit.ok());
    EXPECT_EQ(clientLimit.errorKind, HttpErrorKind::Transport);
    EXPECT_NE(clientLimit.error.find("timed out"), std::string::npos) << clientLimit.error;
    EXPECT_EQ(clientLimit.cause, sw::net::HttpFailureCause::TimedOut);

    const HttpClient defaultLimit(directOptions());
    const HttpResult requestLimit = defaultLimit.perform({.url = url("/slow"), .totalTimeout = 200ms});
    EXPECT_FALSE(requestLimit.ok());
    EXPECT_NE(requestLimit.error.find("timed out"), std::string::npos) << requestLimit.error;
}

// Each request sends its index n. Four 200s show that all four met at the rendezvous, and body n
// at position n shows that results keep request order.
TEST_F(HttpClientTest, PerformAllRunsTheRequestsAtTheSameTimeAndKeepsTheirOrder) {
    const HttpClient client(directOptions());
    std::vector<HttpRequest> requests;
    for (int n = 0; n < 4; ++n)
        requests.push_back({.url = url("/together?n=" + std::to_string(n))});
    const std::vector<HttpResult> results = client.performAll(requests);
    ASSERT_EQ(results.size(), 4u);
    for (int n = 0; n < 4; ++n) {
        ASSERT_TRUE(results[n].ok()) << results[n].error;
        EXPECT_EQ(results[n].response->status, 200) << "all four were in flight together";
        EXPECT_EQ(results[n].response->body, std::to_string(n));
    }
    // An empty list gives an empty result.
    EXPECT_TRUE(client.performAll({}).empty());
}

// Five requests from the test thread and two others all arrived from one client-side port, so a
// single connection served them all.
TEST_F(HttpClientTest, ReusesConnectionsAcrossRequestsAndThreads) {
    const HttpClient client(directOptions());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(client.perform({.url = url("/echo")}).ok());
    // Each thread is joined before the next starts, so the requests never overlap and one pooled
    // connection can serve each in turn.
    std::thread([&] { EXPECT_TRUE(client.perform({.url = url("/echo")}).ok()); }).join();
    std::thread([&] { EXPECT_TRUE(client.perform({.url = url("/echo")}).ok()); }).join();

    std::set<int> ports;
    for (const Received& r : recorder_.received())
        ports.insert(r.remotePort);
    EXPECT_EQ(ports.size(), 1u) << "every request went over the first connection";
}

// origin.invalid uses a reserved top-level name that never resolves, so a success can only come
// through the proxy. The proxy sees the absolute URL as the request target.
TEST_F(HttpClientTest, UsesTheProxyForTheSchemeUnlessTheHostIsExcluded) {
    Recorder proxied;
    auto proxyRoutes = std::make_unique<httplib::Server>();
    proxyRoutes->Get(".*", [&](const httplib::Request& req, httplib::Response& res) {
        proxied.record(req);
        res.set_content("via proxy", "text/plain");
    });
    const LocalServer proxy(std::move(proxyRoutes));

    HttpClient::Options options = directOptions();
    // directOptions already gave proxy a value, so it can be reached through ->. Only the http
    // scheme is sent through the proxy.
    options.proxy->http = proxy.url("");
    const HttpClient viaProxy(options);
    // The origin is never resolved: the proxy answers for it.
    const HttpResult farAway = viaProxy.perform({.url = "http://origin.invalid/page"});
    ASSERT_TRUE(farAway.ok()) << farAway.error;
    EXPECT_EQ(farAway.response->body, "via proxy");

    // noProxy names the local server's address, so this second client goes directly to it. That is
    // why the proxy recorded just one request.
    options.proxy->noProxy = "127.0.0.1";
    const HttpClient excluding(options);
    const HttpResult direct = excluding.perform({.url = url("/echo")});
    ASSERT_TRUE(direct.ok()) << direct.error;
    EXPECT_EQ(direct.response->body, "echo");

    const auto viaProxyTargets = proxied.received();
    ASSERT_EQ(viaProxyTargets.size(), 1u);
    EXPECT_EQ(viaProxyTargets[0].target, "http://origin.invalid/page");
}

TEST(HttpClientTls, VerifiesTheCertificateAgainstTheTrustedRootsAndTheHostName) {
    const sw::testing::TestCertificateAuthority authority;
    struct Case {
        const char* what;
        bool trustTestAuthority;
        std::vector<std::string> certificateNames;
        bool succeeds;
    };
    const std::vector<Case> cases = {
        {"trusted and matching", true, {"DNS:test.scrollwise.invalid"}, true},
        {"matching by a wildcard", true, {"DNS:*.scrollwise.invalid"}, true},
        {"authority not among the roots", false, {"DNS:test.scrollwise.invalid"}, false},
        {"certificate for another host", true, {"DNS:other.scrollwise.invalid"}, false},
    };
    for (const Case& c : cases) {
        const sw::testing::ServerIdentity identity = authority.issue(c.certificateNames);
        auto tls = std::make_unique<httplib::SSLServer>(identity.certificate.get(), identity.key.get());
        tls->Get("/", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("secure", "text/plain");
        });
        const LocalServer server(std::move(tls));

        HttpClient::Options options = directOptions();
        if (c.trustTestAuthority)
            options.extraCaPem.push_back(authority.pem());
        // The override reads host:port:address and applies only to this port.
        options.resolveOverrides.push_back("test.scrollwise.invalid:" + std::to_string(server.port()) +
                                           ":127.0.0.1");
        const HttpClient client(options);
        const HttpResult result =
            client.perform({.url = "https://test.scrollwise.invalid:" + std::to_string(server.port()) + "/"});
        EXPECT_EQ(result.ok(), c.succeeds) << c.what << ": " << result.error;
        // The body is only checked when success was expected and the result has a response.
        if (c.succeeds && result.ok()) {
            EXPECT_EQ(result.response->body, "secure");
        }
    }
}

}  // namespace
