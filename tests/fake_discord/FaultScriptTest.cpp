/*
 * Checks scripted faults: script() queues answers for one exact request path, and requests to that
 * path take them one at a time, in order. Once the queue is used up, the path is served normally
 * again. An answer can be a given status with a body and headers, a dropped connection that
 * returns nothing, or a stall that outlasts the client's read timeout. Requests to other paths are
 * not affected.
 */
#include <gtest/gtest.h>

#include "FakeDiscordClient.h"
#include "SmallWorld.h"

namespace json = boost::json;
using sw::fake::ScriptedResponse;
using sw::fake::World;
using sw::fake::testing::Served;

namespace {

class FaultScripts : public ::testing::Test {
  protected:
    FaultScripts() : served_(World::fromJson(SMALL_WORLD)) {}
    Served served_;
};

}  // namespace

TEST_F(FaultScripts, ScriptedAnswersComeInOrderThenServiceResumes) {
    // The script is keyed by the path alone, so requests that add "?limit=100" still take its
    // answers.
    served_.server().script(
        "/api/v10/channels/301/messages",
        {ScriptedResponse::answer(502, "bad gateway"),
         ScriptedResponse::answer(429, R"({"retry_after": 2.5, "global": true})",
                                  {{"retry-after", "2.5"}, {"x-ratelimit-global", "true"}})});
    const auto first = served_.get("/api/v10/channels/301/messages?limit=100");
    // Other paths are not scripted.
    EXPECT_EQ(served_.get("/api/v10/channels/301")->status, 200);
    // The request to /channels/301 between them took nothing from this queue, so this one gets the
    // 429.
    const auto second = served_.get("/api/v10/channels/301/messages?limit=100");
    const auto third = served_.get("/api/v10/channels/301/messages?limit=100");
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->status, 502);
    EXPECT_EQ(first->body, "bad gateway");
    EXPECT_EQ(second->status, 429);
    EXPECT_EQ(second->get_header_value("retry-after"), "2.5");
    EXPECT_EQ(second->get_header_value("x-ratelimit-global"), "true");
    EXPECT_EQ(json::parse(second->body).at("retry_after"), 2.5);
    // The queue held two answers, so the third request gets the real two messages of channel 301.
    EXPECT_EQ(third->status, 200);
    EXPECT_EQ(json::parse(third->body).as_array().size(), 2u);
}

TEST_F(FaultScripts, DroppedConnectionGetsNoAnswerAtAll) {
    served_.server().script("/api/v10/users/@me", {ScriptedResponse::dropped()});
    // A dropped answer closes the connection without a response, which httplib reports as a Read
    // error.
    const auto dropped = served_.get("/api/v10/users/@me");
    ASSERT_FALSE(dropped);
    EXPECT_EQ(dropped.error(), httplib::Error::Read);
    EXPECT_EQ(served_.get("/api/v10/users/@me")->status, 200);
    // The dropped request is logged like any other, so the log holds two entries.
    EXPECT_EQ(served_.server().requests().size(), 2u);
}

TEST_F(FaultScripts, StallOutlastsTheClientsPatience) {
    served_.server().script("/api/v10/users/@me", {ScriptedResponse::stalled(std::chrono::seconds(30))});
    // The client waits 200 ms against a 30 second stall, so the read times out first.
    served_.client().set_read_timeout(std::chrono::milliseconds(200));
    const auto stalled = served_.get("/api/v10/users/@me");
    ASSERT_FALSE(stalled);
    EXPECT_EQ(stalled.error(), httplib::Error::Read);
    // The stalled answer does not hold up other requests, nor the server's stop.
    EXPECT_EQ(served_.get("/api/v10/users/@me")->status, 200);
}
