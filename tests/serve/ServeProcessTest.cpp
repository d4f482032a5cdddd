#include <gtest/gtest.h>
#include <httplib.h>

#include <csignal>
#include <string>
#include <vector>

#include "app/AppTestEnvironment.h"
#include "support/ChildProcess.h"

namespace {

// `scrollwise-cli serve` as a child process, its output read through pipes.
class ServeProcess : public sw::testing::ChildProcess {
  public:
    explicit ServeProcess(std::vector<std::string> extraArguments = {})
        : ChildProcess(SCROLLWISE_CLI, withServe(std::move(extraArguments))) {}

  private:
    static std::vector<std::string> withServe(std::vector<std::string> extra) {
        std::vector<std::string> arguments{"serve"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        return arguments;
    }
};

}  // namespace

TEST(ServeProcess, RefusesAnOversizedRequestKeepsServingAndWillNotShareItsPort) {
    // The server may close while the client still writes; that must not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    const sw::app::testing::TemporaryHome home;
    ServeProcess serve;
    const std::string banner = serve.outputUntil("Press Ctrl-C");
    const std::string prefix = "http://127.0.0.1:";
    const std::size_t start = banner.find(prefix);
    ASSERT_NE(start, std::string::npos) << banner;
    const std::size_t marker = banner.find("/#sw-secret=", start);
    ASSERT_NE(marker, std::string::npos) << banner;
    const int port = std::stoi(banner.substr(start + prefix.size(), marker - start - prefix.size()));
    const std::size_t secretStart = marker + std::string("/#sw-secret=").size();
    const std::string secret =
        banner.substr(secretStart, banner.find_first_of(" \r\n", secretStart) - secretStart);
    ASSERT_FALSE(secret.empty()) << banner;
    const httplib::Headers headers = {{"Host", "127.0.0.1:" + std::to_string(port)},
                                      {"X-Scrollwise-Secret", secret}};

    // A megabyte of header lines: refused once the head passes its limit.
    httplib::Headers oversized = headers;
    for (int i = 0; i < 16'000; ++i)
        oversized.emplace("X-Filler-" + std::to_string(i), std::string(64, 'a'));
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(10, 0);
    const auto refused = client.Post("/bridge/call/get_app_info", oversized, "{}", "application/json");
    // The server may close before the client has sent everything and read the answer.
    if (refused) {
        EXPECT_EQ(refused->status, 431);
    }

    const auto answered = client.Post("/bridge/call/get_app_info", headers, "{}", "application/json");
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->status, 200);
    EXPECT_EQ(answered->body.rfind(R"({"ok":true,)", 0), 0u) << answered->body;

    ServeProcess second({"--port", std::to_string(port)});
    EXPECT_EQ(second.stop(0), 1);
    EXPECT_NE(second.errorOutput().find("cannot listen on 127.0.0.1:" + std::to_string(port)),
              std::string::npos);

    EXPECT_EQ(serve.stop(SIGTERM), 0);
}
