/*
 * Checks that CommandBridge runs calls concurrently. Thirty-two handlers block on a gate, and a
 * quick call must still be answered while they block. The gate is opened only at the end, and the
 * bridge must then finish every command.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSet>
#include <latch>
#include <thread>

#include "TestApplication.h"
#include "desktop/CommandBridge.h"
#include "support/Gate.h"

using namespace std::chrono_literals;

TEST(CommandBridge, SlowCommandsNeverHoldBackAQuickOne) {
    sw::testing::testApplication();
    constexpr int SLOW_CALLS = 32;
    sw::testing::Gate release;
    std::latch allStarted(SLOW_CALLS);
    sw::app::CommandTable table;
    // Each slow handler counts down the latch before blocking, so the latch shows that all 32 are
    // running at the same time.
    table.add("hang", {}, [&](const boost::json::object&) {
        allStarted.count_down();
        release.waitUpTo(20s);
        return sw::app::CommandResult::success("late");
    });
    table.add("quick", {}, [](const boost::json::object&) { return sw::app::CommandResult::success("now"); });

    sw::desktop::CommandBridge bridge(table);
    QSet<int> replied;
    QObject::connect(&bridge, &sw::desktop::CommandBridge::replied,
                     [&](int callId, const QString&) { replied.insert(callId); });
    for (int id = 1; id <= SLOW_CALLS; ++id)
        bridge.call(id, QStringLiteral("hang"), QString());
    QElapsedTimer starting;
    starting.start();
    // Polls for up to 5 seconds for every slow call to start.
    while (!allStarted.try_wait() && starting.elapsed() < 5'000)
        std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(allStarted.try_wait()) << "every slow call runs at once";
    bridge.call(0, QStringLiteral("quick"), QStringLiteral("{}"));

    QElapsedTimer waited;
    waited.start();
    // Replies arrive as a Qt signal, so the event loop must be pumped for the slot to run.
    while (!replied.contains(0) && waited.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(replied.contains(0)) << "the quick call was answered while 32 slow ones still ran";
    // Only the quick call has replied, because the slow ones are still held by the gate.
    EXPECT_EQ(replied.size(), 1);

    release.open();
    // Once the gate opens, every slow command must finish within 10 seconds.
    EXPECT_TRUE(bridge.waitForCommands(10'000));
}
