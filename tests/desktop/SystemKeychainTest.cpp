#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>
#include <vector>

#include "TestApplication.h"
#include "desktop/SystemKeychain.h"

using Result = sw::desktop::Keychain::Result;

// Commands reach the keychain from worker threads that come and go, often several at once, and a
// locked or missing store answers with errors. Here no store can answer: the session bus named
// does not exist, so every call fails, and each must still come back.
TEST(SystemKeychain, AnswersEveryCallFromAnyThreadAfterErrors) {
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/scrollwise-test-bus", 1);
    sw::testing::testApplication();
    sw::desktop::SystemKeychain keychain(QStringLiteral("com.scrollwise.desktop.test"));

    for (int round = 0; round < 3; ++round) {
        std::vector<Result> results(3, Result::Ok);
        std::vector<std::thread> callers;
        callers.emplace_back([&] {
            std::string value;
            results[0] = keychain.read("token", value);
        });
        callers.emplace_back([&] { results[1] = keychain.write("token", "secret"); });
        callers.emplace_back([&] { results[2] = keychain.remove("token"); });
        for (std::thread& caller : callers)
            caller.join();
        for (const Result result : results)
            EXPECT_NE(result, Result::Ok) << "round " << round;
    }
}
