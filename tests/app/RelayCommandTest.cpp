#include <gtest/gtest.h>
#include <httplib.h>

#include <mutex>

#include "AppTestEnvironment.h"
#include "app/RelayCommand.h"
#include "app/RelayHosts.h"
#include "engine/net/Base64.h"
#include "support/Gate.h"
#include "support/Gzip.h"
#include "support/LocalServer.h"
#include "support/TestCertificates.h"

namespace json = boost::json;
using sw::app::CommandResult;
using sw::app::relayHttpRequest;
using sw::net::HttpClient;

namespace {

using namespace std::chrono_literals;

// Subject alternative names for the test certificate, wildcards included, so a handshake to any
// requested name verifies.
const std::vector<std::string> DISCORD_NAMES = {
    "DNS:discord.com",    "DNS:*.discord.com",    "DNS:discordapp.com", "DNS:*.discordapp.com",
    "DNS:discordapp.net", "DNS:*.discordapp.net", "DNS:discord.gg"};
// Every name a test requests; each is pointed at the loopback server.
const std::vector<std::string> RESOLVED_HOSTS = {"discord.com", "cdn.discordapp.com", "media.discordapp.net",
                                                 "discord.gg"};

// A body of some megabytes that no shift or truncation leaves unchanged.
const std::string& largeBody() {
    // (3 << 20) + 1 = 3,145,729 bytes, an odd size. Byte i is (i × 131) >> 5 truncated to a char:
    // i = 1 gives 4 and i = 2 gives 8.
    static const std::string body = [] {
        std::string bytes((size_t{3} << 20) + 1, '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>((i * 131) >> 5);
        return bytes;
    }();
    return body;
}

struct Seen {
    std::string method;
    httplib::Headers headers;
    std::string body;

    // Returns every value recorded under one header name, in the order they were stored, by
    // walking equal_range of the header multimap.
    std::vector<std::string> values(const std::string& name) const {
        std::vector<std::string> found;
        for (auto [it, end] = headers.equal_range(name); it != end; ++it)
            found.push_back(it->second);
        return found;
    }
};

// A stand-in for Discord's hosts over HTTPS on 127.0.0.1, with a certificate from a test authority.
class RelayCommandTest : public ::testing::Test {
  protected:
    // The destructor body runs before any member is destroyed, so a /slow handler still waiting is
    // released before server_ is stopped.
    ~RelayCommandTest() override { gate_.open(); }

    std::unique_ptr<httplib::Server> routes() {
        // routes runs while server_ is being constructed, so identity_ must already exist, and its
        // earlier declaration ensures it does.
        auto server = std::make_unique<httplib::SSLServer>(identity_.certificate.get(), identity_.key.get());
        server->Get("/api/v10/users/@me", [](const httplib::Request&, httplib::Response& res) {
            res.status = 401;
            res.set_header("X-RateLimit-Bucket", "abc");
            res.set_content(R"({"message": "401: Unauthorized", "code": 0})", "application/json");
        });
        // Shared by GET, POST and PATCH. The server may run handlers on several threads, so each
        // record is appended under the lock.
        const auto echo = [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex_);
                seen_.push_back({req.method, req.headers, req.body});
            }
            res.set_content("seen", "text/plain");
        };
        server->Get("/echo", echo);
        server->Post("/echo", echo);
        server->Patch("/echo", echo);
        server->Get("/cookies", [](const httplib::Request&, httplib::Response& res) {
            // Two Set-Cookie headers, a value with UTF-8 bytes and one with a tab, to show how
            // repeated and unusual values are relayed.
            res.set_header("Set-Cookie", "first=1");
            res.set_header("Set-Cookie", "second=2");
            res.set_header("X-Name", "caf\xC3\xA9");
            res.set_header("X-Tabbed", "a\tb");
            res.set_content("", "text/plain");
        });
        const auto redirect = [](const httplib::Request& req, httplib::Response& res) {
            // The target and the status code come from query parameters, so a test can redirect
            // anywhere with any code.
            res.set_redirect(req.get_param_value("to"), std::stoi(req.get_param_value("status")));
        };
        server->Get("/redirect", redirect);
        server->Post("/redirect", redirect);
        // 65 MiB once decoded, from a few kilobytes on the wire.
        server->Get("/huge", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "gzip");
            // 65 << 20 zero bytes, one MiB over the relay's 64 MiB limit.
            res.set_content(sw::testing::gzip(std::string(size_t{65} << 20, '\0')),
                            "application/octet-stream");
        });
        server->Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
        server->Get("/declared", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(largeBody(), "application/octet-stream");
        });
        // Headers beyond the room the answer keeps for them before the body.
        server->Get("/declared-long-headers", [](const httplib::Request&, httplib::Response& res) {
            // Forty headers of 1000 bytes each, about 40 KB of head in front of the same large
            // body.
            for (int i = 0; i < 40; ++i)
                res.set_header("X-Padding-" + std::to_string(i), std::string(1000, 'p'));
            res.set_content(largeBody(), "application/octet-stream");
        });
        server->Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            res.set_chunked_content_provider(
                "application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                    // Sends the body in pieces of at most 100,000 bytes with no declared length,
                    // and ends once the offset reaches the body's size.
                    if (offset == largeBody().size()) {
                        sink.done();
                        return true;
                    }
                    return sink.write(largeBody().data() + offset,
                                      std::min<size_t>(100'000, largeBody().size() - offset));
                });
        });
        server->Get("/gzip", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("Content-Encoding", "gzip");
            res.set_content(sw::testing::gzip("decoded text"), "application/octet-stream");
        });
        server->Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            // Waits up to ten seconds for the gate, far past the 200 ms limit of the impatient
            // client.
            gate_.waitUpTo(10s);
            res.set_content("late", "text/plain");
        });
        return server;
    }

    HttpClient::Options clientOptions() const {
        HttpClient::Options options;
        options.proxy = sw::net::ProxySettings{};
        options.extraCaPem.push_back(authority_.pem());
        for (const std::string& host : RESOLVED_HOSTS)
            options.resolveOverrides.push_back(host + ":" + std::to_string(server_.port()) + ":127.0.0.1");
        return options;
    }

    std::string url(std::string_view host, std::string_view path) const {
        return "https://" + std::string(host) + ":" + std::to_string(server_.port()) + std::string(path);
    }

    CommandResult relay(const std::string& target, const std::string& method = "GET",
                        json::object headers = {}, const std::string& bodyBase64 = "") const {
        json::object args{
            {"url", target}, {"method", method}, {"headers", std::move(headers)}, {"bodyBase64", bodyBase64}};
        // Calls the command function directly with all four arguments present, so the bridge's
        // argument checks take no part.
        return relayHttpRequest(client_, args);
    }

    std::vector<Seen> seen() const {
        std::lock_guard lock(mutex_);
        return seen_;
    }

    // The answer of a successful relay, which the command writes as JSON text.
    static json::object answer(const CommandResult& result) {
        // A failed result has no value text; the empty object makes a later at() throw instead of
        // reading anything.
        if (!result.valueText())
            return {};
        return json::parse(*result.valueText()).as_object();
    }

    static std::string decoded(const json::value& base64) {
        // Text that is not valid Base64 becomes a marker string, so a comparison fails visibly
        // instead of throwing.
        return sw::net::base64Decode(base64.as_string()).bytes.value_or("<not Base64>");
    }

    // Declaration order is construction order: the authority before the identity, the gate, mutex_
    // and seen_ before the server whose handlers use them, and server_ before client_, whose
    // options read its port.
    sw::testing::TestCertificateAuthority authority_;
    sw::testing::ServerIdentity identity_ = authority_.issue(DISCORD_NAMES);
    sw::testing::Gate gate_;
    mutable std::mutex mutex_;
    std::vector<Seen> seen_;
    sw::testing::LocalServer server_{routes()};
    HttpClient client_{clientOptions()};
};

TEST_F(RelayCommandTest, AnswersAnErrorStatusWithTheStandardPhraseHeadersAndBody) {
    const CommandResult result =
        relay(url("discord.com", "/api/v10/users/@me"), "GET", {{"Authorization", "bad"}});
    ASSERT_TRUE(result.ok()) << result.error();
    const json::object record = answer(result);

    std::vector<std::string> keys;
    for (const auto& entry : record)
        keys.emplace_back(entry.key());
    // The answer's keys come in this fixed order, and every header name is lower-cased, as the
    // loop below checks for each one.
    EXPECT_EQ(keys, (std::vector<std::string>{"status", "statusText", "headers", "bodyBase64"}));
    EXPECT_EQ(record.at("status"), 401);
    // An error status still counts as a successful relay, and its status text is the standard
    // phrase for the code.
    EXPECT_EQ(record.at("statusText"), "Unauthorized");
    const json::object& headers = record.at("headers").as_object();
    EXPECT_EQ(headers.at("x-ratelimit-bucket"), "abc");
    EXPECT_EQ(headers.at("content-type"), "application/json");
    for (const auto& entry : headers)
        EXPECT_EQ(entry.key().find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), json::string_view::npos)
            << entry.key();
    EXPECT_EQ(decoded(record.at("bodyBase64")), R"({"message": "401: Unauthorized", "code": 0})");
}

TEST_F(RelayCommandTest, RelaysOnlyHttpsUrlsOfTheListedDomainsAndTheirSubDomains) {
    const std::string port = std::to_string(server_.port());
    // DISCORD.com in upper case is allowed, so host matching ignores case.
    const std::vector<std::string> allowed = {
        url("cdn.discordapp.com", "/echo"),
        url("media.discordapp.net", "/echo"),
        url("discord.gg", "/echo"),
        "https://DISCORD.com:" + port + "/echo",
    };
    for (const std::string& target : allowed) {
        const CommandResult result = relay(target);
        ASSERT_TRUE(result.ok()) << target << ": " << result.error();
        EXPECT_EQ(answer(result).at("status"), 200) << target;
    }

    // A look-alike domain, plain http, a listed name as the start of another domain, a listed name
    // only in the query, other schemes, no scheme, no host, text that is no URL, and empty text.
    // Each error repeats the URL as given.
    const std::vector<std::string> refused = {
        "https://xdiscord.com:" + port + "/echo",
        "http://discord.com:" + port + "/echo",
        "https://discord.com.example.invalid/echo",
        "https://example.invalid/?https://discord.com/",
        "ftp://discord.com/echo",
        "discord.com/echo",
        "https:///echo",
        "not a url",
        "",
    };
    for (const std::string& target : refused) {
        const CommandResult result = relay(target);
        EXPECT_FALSE(result.ok()) << target;
        EXPECT_EQ(result.error(), "拒绝请求非白名单域名: " + target);
    }
    EXPECT_EQ(seen().size(), allowed.size()) << "nothing refused reached a server";
}

TEST_F(RelayCommandTest, ChecksEveryRedirectAgainstTheListBeforeFollowingIt) {
    const std::string port = std::to_string(server_.port());
    // The target is query-encoded so that its own ? and & survive inside the redirect URL.
    const auto redirectTo = [&](const std::string& target, int status) {
        return url("discord.com", "/redirect?status=" + std::to_string(status) +
                                      "&to=" + httplib::detail::encode_query_param(target));
    };
    // The loopback address, plain http to a listed host, and localhost are all refused, and the
    // error names the refused hop, not the first URL.
    for (const std::string& target :
         {"https://127.0.0.1:" + port + "/echo", "http://discord.com:" + port + "/echo",
          "https://localhost:" + port + "/echo"}) {
        const CommandResult result = relay(redirectTo(target, 302), "GET", {{"Authorization", "secret"}});
        EXPECT_FALSE(result.ok()) << target;
        EXPECT_EQ(result.error(), "拒绝请求非白名单域名: " + target);
    }
    EXPECT_TRUE(seen().empty()) << "no refused hop was contacted";

    // Allowed hops are followed the way a browser does.
    const std::string next = url("cdn.discordapp.com", "/echo");
    // A 302 after a POST to another listed host turns the next hop into a GET without a body,
    // drops Authorization and keeps the other headers.
    const CommandResult seeOther =
        relay(redirectTo(next, 302), "POST", {{"Authorization", "secret"}, {"X-Kept", "1"}}, "Ym9keQ==");
    ASSERT_TRUE(seeOther.ok()) << seeOther.error();
    EXPECT_EQ(answer(seeOther).at("status"), 200);
    // A 307 to the same host keeps the method, the body and the credentials, as the second record
    // shows.
    const CommandResult temporary = relay(redirectTo(url("discord.com", "/echo"), 307), "POST",
                                          {{"Authorization", "secret"}}, "Ym9keQ==");
    ASSERT_TRUE(temporary.ok()) << temporary.error();
    ASSERT_EQ(seen().size(), 2u);
    EXPECT_EQ(seen()[0].method, "GET");
    EXPECT_EQ(seen()[0].body, "");
    EXPECT_TRUE(seen()[0].values("Authorization").empty()) << "credentials stay with their host";
    EXPECT_EQ(seen()[0].values("X-Kept"), std::vector<std::string>{"1"});
    EXPECT_EQ(seen()[1].method, "POST");
    EXPECT_EQ(seen()[1].body, "body");
    EXPECT_EQ(seen()[1].values("Authorization"), std::vector<std::string>{"secret"});
}

TEST_F(RelayCommandTest, RefusesABodyLargerThanTheLimitOnceDecoded) {
    // The server sends only a few kilobytes of gzip; the limit is applied to the decoded size, 65
    // MiB against 64 MiB.
    const CommandResult result = relay(url("discord.com", "/huge"));
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "读取响应体失败: the response is larger than the relay's limit of 64 MiB");
}

TEST_F(RelayCommandTest, LargeBodiesReachTheReplyWholeWhetherTheirLengthIsDeclaredOrNot) {
    // The reply is written around the answer in the body's own buffer; it must still be exact JSON.
    sw::app::CommandTable table;
    table.add("http_request", {},
              [this](const json::object& args) { return relayHttpRequest(client_, args); });
    // Covers a declared length, a declared length behind about 40 KB of headers, and chunked
    // transfer with no length.
    for (const char* path : {"/declared", "/declared-long-headers", "/chunked"}) {
        const std::string args = json::serialize(json::object{{"url", url("cdn.discordapp.com", path)},
                                                              {"method", "GET"},
                                                              {"headers", json::object{}},
                                                              {"bodyBase64", ""}});
        const json::object reply = json::parse(table.call("http_request", args)).as_object();
        ASSERT_EQ(reply.at("ok"), true) << path << ": " << reply;
        const json::object& value = reply.at("value").as_object();
        EXPECT_EQ(value.at("status"), 200) << path;
        EXPECT_TRUE(decoded(value.at("bodyBase64")) == largeBody()) << path;
    }
    // The long headers also reach the answer whole: the last of the forty keeps all 1000 bytes.
    const json::object longHeaders = answer(relay(url("cdn.discordapp.com", "/declared-long-headers")));
    EXPECT_EQ(json::value_to<std::string>(longHeaders.at("headers").at("x-padding-39")),
              std::string(1000, 'p'));
}

TEST_F(RelayCommandTest, UpperCasesTheMethodAndRefusesOneThatIsNotAToken) {
    // The method is upper-cased before sending: get becomes GET and Patch becomes PATCH.
    ASSERT_TRUE(relay(url("discord.com", "/echo"), "get").ok());
    ASSERT_TRUE(relay(url("discord.com", "/echo"), "Patch").ok());
    ASSERT_EQ(seen().size(), 2u);
    EXPECT_EQ(seen()[0].method, "GET");
    EXPECT_EQ(seen()[1].method, "PATCH");

    // Empty text, an inner space, CR LF and a non-ASCII letter are all refused with the same fixed
    // message.
    for (const std::string method : {"", "GE T", "GET\r\n", "DÉLETE"}) {
        const CommandResult result = relay(url("discord.com", "/echo"), method);
        EXPECT_FALSE(result.ok()) << method;
        EXPECT_EQ(result.error(), "非法 HTTP 方法: invalid HTTP method");
    }
}

TEST_F(RelayCommandTest, DropsHostAndContentLengthAndAddsThePagesHeadersBesideTheDefaults) {
    // Host and both spellings of Content-Length are dropped: Host comes from the URL, and the GET
    // has no body, so no Content-Length appears. The page's User-Agent is sent after the client's
    // default, giving two values.
    const CommandResult result = relay(url("discord.com", "/echo"), "GET",
                                       {{"Host", "evil.example"},
                                        {"CONTENT-LENGTH", "999"},
                                        {"content-length", "5"},
                                        {"User-Agent", "page-agent"},
                                        {"X-Super-Properties", "abc"}});
    ASSERT_TRUE(result.ok()) << result.error();
    const std::vector<Seen> all = seen();
    ASSERT_EQ(all.size(), 1u);
    const Seen& request = all[0];
    EXPECT_EQ(request.values("Host"),
              std::vector<std::string>{"discord.com:" + std::to_string(server_.port())});
    EXPECT_TRUE(request.values("Content-Length").empty());
    EXPECT_EQ(request.values("User-Agent"),
              (std::vector<std::string>{std::string(sw::net::DEFAULT_USER_AGENT), "page-agent"}));
    EXPECT_EQ(request.values("X-Super-Properties"), std::vector<std::string>{"abc"});
}

TEST_F(RelayCommandTest, SendsTheDecodedBodyAndRefusesBadBase64) {
    ASSERT_TRUE(relay(url("discord.com", "/echo"), "POST", {{"Content-Type", "application/json"}},
                      sw::net::base64Encode(R"({"content":"hi"})"))
                    .ok());
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].body, R"({"content":"hi"})");

    // Seven characters is not a multiple of four, so decoding fails before any request goes out
    // and seen stays at one.
    const CommandResult bad = relay(url("discord.com", "/echo"), "POST", {}, "aGVsbG8");
    EXPECT_FALSE(bad.ok());
    EXPECT_EQ(bad.error(), "请求体解码失败: the length 7 is not a multiple of 4");
    EXPECT_EQ(seen().size(), 1u);
}

TEST_F(RelayCommandTest, KeepsTheLastOfRepeatedHeadersAndLeavesOutNonAsciiValues) {
    // Of the two Set-Cookie headers only the last is kept; the value with UTF-8 bytes is left out,
    // while the tab, being ASCII, stays.
    const CommandResult result = relay(url("discord.com", "/cookies"));
    ASSERT_TRUE(result.ok()) << result.error();
    const json::object headers = answer(result).at("headers").as_object();
    EXPECT_EQ(headers.at("set-cookie"), "second=2");
    EXPECT_FALSE(headers.contains("x-name"));
    EXPECT_EQ(headers.at("x-tabbed"), "a\tb");
}

TEST_F(RelayCommandTest, AnswersDecodedAndEmptyBodies) {
    // A 204 with no content yields the status text No Content and an empty Base64 string.
    const CommandResult empty = relay(url("discord.com", "/empty"));
    ASSERT_TRUE(empty.ok()) << empty.error();
    const json::object emptyAnswer = answer(empty);
    EXPECT_EQ(emptyAnswer.at("status"), 204);
    EXPECT_EQ(emptyAnswer.at("statusText"), "No Content");
    EXPECT_EQ(emptyAnswer.at("bodyBase64"), "");

    // A gzip-encoded body is relayed already decoded.
    const CommandResult compressed = relay(url("discord.com", "/gzip"));
    ASSERT_TRUE(compressed.ok()) << compressed.error();
    EXPECT_EQ(decoded(answer(compressed).at("bodyBase64")), "decoded text");
}

TEST_F(RelayCommandTest, ReportsNetworkFaultsWithTheClientsDescription) {
    HttpClient::Options options = clientOptions();
    // A 200 ms total limit against a handler that waits up to ten seconds on the gate.
    options.totalTimeout = 200ms;
    const HttpClient impatient(options);
    json::object args{{"url", url("discord.com", "/slow")},
                      {"method", "GET"},
                      {"headers", json::object{}},
                      {"bodyBase64", ""}};
    // The time-out may strike in the TLS handshake or while waiting for the answer, depending on
    // how busy the machine is; libcurl words the two differently. Either is a transport failure.
    const CommandResult slow = relayHttpRequest(impatient, args);
    ASSERT_FALSE(slow.ok());
    // Only the prefix is fixed, and the client's own text must follow it.
    EXPECT_TRUE(slow.error().starts_with("网络请求失败: ")) << slow.error();
    EXPECT_GT(slow.error().size(), std::string_view("网络请求失败: ").size())
        << "the client's description is missing";

    // A header name with a space fails in the client before anything is sent, and it too is
    // reported as a network failure.
    const CommandResult badHeader = relay(url("discord.com", "/echo"), "GET", {{"Bad Name", "x"}});
    ASSERT_FALSE(badHeader.ok());
    EXPECT_TRUE(badHeader.error().starts_with("网络请求失败: ")) << badHeader.error();
    EXPECT_TRUE(seen().empty());
}

// The command reaches the page through the bridge, which checks its arguments first.
TEST_F(RelayCommandTest, IsServedByTheBridgeWhichChecksTheArguments) {
    // Stub services that do nothing, only to fill the service bundle that registerRelayCommand
    // takes.
    struct NoPlatform : sw::app::PlatformServices {
        std::optional<std::string> pickFolder(const std::string&, const std::string&) override { return {}; }
        bool openUrl(const std::string&) override { return false; }
        bool openFolder(const std::string&) override { return false; }
        bool revealItem(const std::string&) override { return false; }
        bool openPage(const std::string&, const std::string&) override { return false; }
    } platform;
    struct NoSecrets : sw::app::SecretStore {
        sw::app::SecretLookup read(const std::string&, std::string&) override {
            return sw::app::SecretLookup::Absent;
        }
        bool write(const std::string&, const std::string&) override { return false; }
        bool remove(const std::string&) override { return false; }
    } secrets;
    struct NoEvents : sw::app::EventSink {
        void emit(std::string_view, const json::value&) override {}
    } events;
    sw::app::CommandTable table;
    sw::app::registerRelayCommand(table, {client_, platform, secrets, events});

    const CommandResult ok = table.dispatch("http_request", json::object{{"url", url("discord.com", "/echo")},
                                                                         {"method", "GET"},
                                                                         {"headers", json::object{}},
                                                                         {"bodyBase64", ""}});
    ASSERT_TRUE(ok.ok()) << ok.error();
    EXPECT_EQ(answer(ok).at("status"), 200);

    // A number as a header value is refused by the bridge.
    const CommandResult numberHeader =
        table.dispatch("http_request", json::object{{"url", url("discord.com", "/echo")},
                                                    {"method", "GET"},
                                                    {"headers", json::object{{"X-Count", 1}}},
                                                    {"bodyBase64", ""}});
    EXPECT_FALSE(numberHeader.ok());
    // A missing bodyBase64 is refused as well; the count of one shows that neither refused call
    // reached the server.
    const CommandResult noBody = table.dispatch(
        "http_request",
        json::object{{"url", url("discord.com", "/echo")}, {"method", "GET"}, {"headers", json::object{}}});
    EXPECT_FALSE(noBody.ok());
    EXPECT_EQ(seen().size(), 1u);
}

// Exact domains and subdomains of any depth match; a listed name with an extra prefix or suffix, a
// bare top-level label and empty text do not.
TEST(RelayHosts, MatchesTheDomainsAndTheirSubDomainsOnly) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"discord.com", true},
        {"cdn.discordapp.com", true},
        {"media.discordapp.net", true},
        {"discord.gg", true},
        {"a.b.discord.com", true},
        {"xdiscord.com", false},
        {"discord.com.evil", false},
        {"com", false},
        {"", false},
    };
    for (const auto& [host, expected] : cases)
        EXPECT_EQ(sw::app::isRelayHost(host), expected) << host;
}

// The default address is the account read on the standard origin. After the endpoints change and
// the table is rebuilt, the same path follows the new origin.
TEST(RelayProbeAddress, IsDiscordsAccountReadOnTheEndpointsTheHostUses) {
    sw::app::testing::AppFixture app;
    EXPECT_EQ(app.value("relay_probe_address"), json::value("https://discord.com/api/v10/users/@me"));
    app.services.discordEndpoints = sw::discord::Endpoints::forOrigin("http://127.0.0.1:9");
    app.table = sw::app::buildCommandTable(app.services);
    EXPECT_EQ(app.value("relay_probe_address"), json::value("http://127.0.0.1:9/api/v10/users/@me"));
}

}  // namespace
