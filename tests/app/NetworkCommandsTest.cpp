/*
 * Exercises the app's network commands against loopback peers: a fixed-answer HTTP server built by
 * fixedAnswers and wrapped in LocalServer, and raw SilentSocket ports that refuse, stay silent or
 * reset. The download_to_file tests check the written file, the error text that names the URL, and
 * that a failure leaves an existing file as it was. ConnectivityCheck is run over seven targets,
 * one for each kind of outcome, and its rows are compared in order against the expected verdicts,
 * statuses and messages. A separate table test maps each HttpFailureCause to its verdict. Each
 * test builds its own AppFixture, so no state passes between tests.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "AppTestEnvironment.h"
#include "app/ConnectivityCheck.h"
#include "engine/messages/MessageCatalogue.h"
#include "support/LocalServer.h"

namespace json = boost::json;
namespace fs = std::filesystem;
using sw::app::testing::AppFixture;
using sw::app::testing::readFile;
using sw::app::testing::writeFile;
using sw::testing::LocalServer;

namespace {

// A loopback server answering a few fixed paths.
std::unique_ptr<httplib::Server> fixedAnswers() {
    auto server = std::make_unique<httplib::Server>();
    // Answers 401 with a JSON body, a real HTTP reply that the connectivity check still counts as
    // reached.
    server->Get("/api/v10/users/@me", [](const httplib::Request&, httplib::Response& res) {
        res.status = 401;
        res.set_content(R"({"message": "401: Unauthorized", "code": 0})", "application/json");
    });
    server->Get("/embed/avatars/0.png", [](const httplib::Request&, httplib::Response& res) {
        // An eight-byte body under the default status 200, used as a second reachable target.
        res.set_content(std::string("\x89PNG\r\n\x1a\n", 8), "image/png");
    });
    // Neither 500 nor 599 carries a body; 599 has no standard reason phrase, which the download
    // error spells as <unknown status code>.
    server->Get("/broken", [](const httplib::Request&, httplib::Response& res) { res.status = 500; });
    server->Get("/odd-status", [](const httplib::Request&, httplib::Response& res) { res.status = 599; });
    // The head at once, the body only after the probes' time limit.
    server->Get("/slow-body", [](const httplib::Request&, httplib::Response& res) {
        // The status and head go out at once, but the provider sleeps three seconds before ending
        // the body, which is longer than the 1500 ms the connectivity check allows.
        res.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
            std::this_thread::sleep_for(std::chrono::seconds(3));
            sink.done();
            return true;
        });
    });
    // A byte every 200 ms for over two seconds: slow, but never stalled.
    server->Get("/trickle", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream",
                                         [](size_t offset, httplib::DataSink& sink) {
                                             // The offset counts bytes already written, so twelve
                                             // one-byte writes end the stream, about 12 × 200 ms =
                                             // 2.4 s in all.
                                             if (offset == 12) {
                                                 sink.done();
                                                 return true;
                                             }
                                             std::this_thread::sleep_for(std::chrono::milliseconds(200));
                                             return sink.write("x", 1);
                                         });
    });
    server->Get("/file.bin", [](const httplib::Request&, httplib::Response& res) {
        // 100,000 bytes plus a three-byte tail, enough to arrive over several reads; the tail
        // shows the end was not cut off.
        res.set_content(std::string(100'000, 'x') + "end", "application/octet-stream");
    });
    // Idle pooled connections are dropped soon, so stopping the server does not wait long.
    server->set_keep_alive_timeout(1);
    return server;
}

// A loopback socket. Listening, it completes connections in the kernel and never answers;
// closed, its port refuses connections.
class SilentSocket {
  public:
    explicit SilentSocket(bool listening) {
        // The address and port are left zero, so bind takes any free loopback port, and
        // getsockname reads back which one was given.
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        // With a backlog of 16 the kernel finishes handshakes that are never accepted; closing
        // instead frees the port, so connecting to it is refused.
        if (listening) {
            listen(fd_, 16);
        } else {
            close(fd_);
            fd_ = -1;
        }
    }
    ~SilentSocket() {
        if (fd_ >= 0)
            close(fd_);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

    // Takes one connection, reads what arrives and resets it: the connection was made, then lost.
    std::thread resetNextConnection() const {
        // The thread copies the descriptor rather than the object, and the caller joins it after
        // the probe has run.
        return std::thread([fd = fd_] {
            const int client = accept(fd, nullptr, nullptr);
            if (client < 0)
                return;
            char request[4096];
            // Reading first means the client has sent its request before the connection dies, so
            // the failure comes after the connection was made.
            [[maybe_unused]] const auto received = recv(client, request, sizeof request, 0);
            // Linger on with a zero time makes close send a reset instead of an orderly shutdown.
            const linger abort{1, 0};
            setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
            close(client);
        });
    }

  private:
    int fd_ = -1;
    int port_ = 0;
};

}  // namespace

// A leading ~ in the path is expanded to the fixture's home and the missing folders are created;
// the command answers with the expanded absolute path.
TEST(DownloadToFile, StreamsTheBodyIntoPlace) {
    AppFixture app;
    const LocalServer server(fixedAnswers());
    const fs::path target = app.home.home() / "media/new/file.bin";
    EXPECT_EQ(app.value("download_to_file",
                        json::object{{"url", server.url("/file.bin")}, {"path", "~/media/new/file.bin"}}),
              json::value(target.string()));
    EXPECT_EQ(readFile(target), std::string(100'000, 'x') + "end");
}

// totalTimeout is 1 s while /trickle takes about 2.4 s; the download must still succeed because
// bytes keep arriving.
TEST(DownloadToFile, ASlowDownloadThatKeepsArrivingIsNotCutByTheTimeLimit) {
    auto options = sw::app::testing::directClientOptions();
    options.totalTimeout = std::chrono::seconds(1);
    AppFixture app(options);
    const LocalServer server(fixedAnswers());
    const fs::path target = app.home.home() / "slow.bin";
    const auto result = app.call("download_to_file",
                                 json::object{{"url", server.url("/trickle")}, {"path", target.string()}});
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(readFile(target), std::string(12, 'x'));
}

TEST(DownloadToFile, FailuresKeepTheOldFileAndNameTheUrl) {
    AppFixture app;
    const LocalServer server(fixedAnswers());
    const SilentSocket closed(false);
    const fs::path target = app.home.home() / "media/a.png";
    writeFile(target, "previous");
    struct Case {
        std::string url;
        std::string error;
    } cases[] = {
        {server.url("/missing"), "下载失败 (" + server.url("/missing") + "): HTTP 404 Not Found"},
        {server.url("/broken"), "下载失败 (" + server.url("/broken") + "): HTTP 500 Internal Server Error"},
        {server.url("/odd-status"),
         "下载失败 (" + server.url("/odd-status") + "): HTTP 599 <unknown status code>"},
        {closed.url(), "下载失败 (" + closed.url() + "): "},
    };
    // /missing has no route, so the server answers 404. Only a prefix of each error is compared:
    // for the closed port the fixed text runs up to the URL and the colon, and the client's own
    // wording follows.
    for (const auto& c : cases) {
        const auto result =
            app.call("download_to_file", json::object{{"url", c.url}, {"path", target.string()}});
        ASSERT_FALSE(result.ok()) << c.url;
        EXPECT_EQ(result.error().substr(0, c.error.size()), c.error);
    }
    // The old content survives every failure and the folder holds a single entry, so no partial or
    // temporary file is left behind.
    EXPECT_EQ(readFile(target), "previous");
    EXPECT_EQ(std::distance(fs::directory_iterator(target.parent_path()), fs::directory_iterator()), 1);

    // The folder is made before the request, so a failed download can leave it behind empty.
    const auto result = app.call("download_to_file",
                                 json::object{{"url", server.url("/missing")}, {"path", "~/fresh/x.png"}});
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(fs::is_directory(app.home.home() / "fresh"));
}

// Each case gives an argument of the wrong type, or leaves one out, and the error must name it;
// the case with the missing path matches the name without backticks.
TEST(NetworkCommands, TheBridgeRejectsMistypedArguments) {
    AppFixture app;
    struct Case {
        const char* command;
        const char* args;
        const char* argument;
    } cases[] = {
        {"download_to_file", R"({"url":7,"path":"~/x"})", "`url`"},
        {"download_to_file", R"({"url":"http://127.0.0.1:1/"})", "path"},
        {"http_request",
         R"({"url":"https://discord.com/api/v10/users/@me","method":"GET",)"
         R"("headers":{"Authorization":5},"bodyBase64":""})",
         "`headers`"},
    };
    for (const auto& c : cases) {
        const auto result = app.call(c.command, json::parse(c.args));
        ASSERT_FALSE(result.ok()) << c.args;
        EXPECT_NE(result.error().find(c.argument), std::string::npos) << result.error();
    }
}

TEST(ConnectivityCheck, ReportsEveryTargetInOrder) {
    AppFixture app;
    const LocalServer server(fixedAnswers());
    const SilentSocket closed(false);
    const SilentSocket silent(true);
    const SilentSocket resetting(true);
    // Started before the run so that the resetting target has a thread waiting to accept, and
    // joined after it.
    std::thread reset = resetting.resetNextConnection();
    // The targets are listed in the order of the expected rows, and the check must keep that
    // order.
    sw::app::ConnectivityCheck check{
        {{"Discord API", server.url("/api/v10/users/@me")},
         {"Discord CDN", server.url("/embed/avatars/0.png")},
         {"Broken", server.url("/broken")},
         {"Closed", closed.url()},
         {"Silent", silent.url()},
         {"Slow body", server.url("/slow-body")},
         {"Reset", resetting.url()}},
        // Short enough to keep the test quick, long enough for a loaded machine to answer locally.
        std::chrono::milliseconds(1500)};
    const json::array rows = check.run(app.http);
    reset.join();
    ASSERT_EQ(rows.size(), 7u);
    struct Expected {
        const char* name;
        bool ok;
        int status;
        const char* message;
    } expected[] = {
        {"Discord API", true, 401, "连通（HTTP 401）"},
        {"Discord CDN", true, 200, "连通（HTTP 200）"},
        {"Broken", true, 500, "连通（HTTP 500）"},
        {"Closed", false, 0, "连接被拒绝（网络不可达）"},
        {"Silent", false, 0, "超时（网络不可达）"},
        // Reachable: the head arrived in time, and the body is not waited for.
        {"Slow body", true, 200, "连通（HTTP 200）"},
        // A connection lost after the request went out was made, so it is not "refused": the
        // client's own words stand.
        {"Reset", false, 0, "Recv failure: Connection reset by peer"},
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        const json::object& row = rows[i].as_object();
        EXPECT_EQ(row.at("name"), json::value(expected[i].name));
        EXPECT_EQ(row.at("ok"), json::value(expected[i].ok)) << expected[i].name;
        EXPECT_EQ(row.at("status"), json::value(expected[i].status)) << expected[i].name;
        EXPECT_EQ(row.at("message"), json::value(expected[i].message)) << expected[i].name;
        EXPECT_GE(row.at("elapsedMs").as_int64(), 0);
    }
    // The slow-body row must finish under the 1500 ms limit, which shows the probe stops once the
    // head has arrived.
    EXPECT_LT(rows[5].as_object().at("elapsedMs").as_int64(), 1500);
    // The key order of a row is part of the output and is checked on the first row.
    std::vector<std::string> keys;
    for (const auto& member : rows[0].as_object())
        keys.emplace_back(member.key());
    EXPECT_EQ(keys,
              (std::vector<std::string>{"name", "ok", "status", "message", "messageEntry", "elapsedMs"}));
    // A reached target carries the catalogue entry host.probeReached beside its written message.
    EXPECT_EQ(rows[0].as_object().at("messageEntry").as_object().at("id"), json::value("host.probeReached"));
}

// probeFailureMessage is called directly on a hand-built HttpResult, so only the cause and the
// error text decide the verdict. TimedOut and NotConnected map to fixed texts whatever the error
// says, as the proxy and DNS cases show; ConnectionLost and Other keep the client's error as the
// message.
TEST(ConnectivityCheck, VerdictsFollowTheClientsFailureCause) {
    using sw::net::HttpFailureCause;
    struct Case {
        HttpFailureCause cause;
        const char* error;
        const char* message;
    } cases[] = {
        {HttpFailureCause::TimedOut, "Failed to connect to proxy port 3128: Connection timed out",
         "超时（网络不可达）"},
        {HttpFailureCause::NotConnected, "Could not resolve host: discord.com", "连接被拒绝（网络不可达）"},
        {HttpFailureCause::ConnectionLost, "Connection reset by peer", "Connection reset by peer"},
        {HttpFailureCause::Other, "Maximum (10) redirects followed", "Maximum (10) redirects followed"},
    };
    for (const auto& c : cases) {
        sw::net::HttpResult failure;
        failure.cause = c.cause;
        failure.error = c.error;
        EXPECT_EQ(sw::messages::asWritten(sw::app::probeFailureMessage(failure)), c.message) << c.error;
    }
}
