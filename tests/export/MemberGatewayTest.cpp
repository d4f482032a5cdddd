/*
 * Exports one channel of a bot-token guild whose 150 messages mention all 250 members, and
 * compares members read through the gateway against members read one by one over REST. run exports
 * to HTML and JSON under a named folder and returns the result with both documents, their export
 * time removed, so runs can be compared byte for byte. Before each run, the fake server's gateway
 * is reconfigured to resume, rate limit, refuse or misbehave. Its request log, read through
 * gatewayEvents and requestsTo, shows which path the members took. The last test cancels a run
 * while the gateway stays silent and checks that the connection is closed.
 */
#include <gtest/gtest.h>

#include <map>

#include "ExportWorld.h"
#include "engine/export/ExportRunner.h"

namespace sw::exporter {
namespace {

using namespace testing;

// The world's sizes: results are checked against MESSAGES, and MEMBERS must stay above the 200
// REST member reads that the first test expects.
constexpr int MEMBERS = 250;
constexpr int MESSAGES = 150;

// A guild of 250 members and a channel of 150 messages by five authors, each mentioning two
// members, every tenth also a user who is no member: pages with far more unknown users than a few.
std::string mentionWorld() {
    std::string members;
    for (int i = 0; i < MEMBERS; ++i) {
        // Member ids run from 1000 to 1249, and each nick is "Nick " plus the id, which is how the
        // first test finds "@Nick 1003" in the HTML.
        const std::string id = std::to_string(1000 + i);
        members += std::string(i == 0 ? "" : ",") + R"({"user": {"id": ")" + id + R"(", "username": "user)" +
                   id + R"("}, "nick": "Nick )" + id + R"(", "roles": []})";
    }
    std::string messages;
    const std::uint64_t first = std::stoull(M1);
    for (int k = 0; k < MESSAGES; ++k) {
        // Multiplication binds before the shift, so message k is (k·1000) << 22 past M1, one
        // second later per step in the snowflake timestamp; for example, k = 2 gives M1 +
        // 8388608000.
        const std::string id = std::to_string(first + (static_cast<std::uint64_t>(k) * 1000 << 22));
        // Message k mentions member 1000 + 2k mod 250 and the next one. For k = 1 that is 1002 and
        // 1003, and from k = 125 the ids wrap back to 1000, so every member is mentioned at least
        // once.
        std::string content = "hi <@" + std::to_string(1000 + (k * 2) % MEMBERS) + "> and <@" +
                              std::to_string(1000 + (k * 2 + 1) % MEMBERS) + ">";
        // Every tenth message, 15 in all, also mentions 5000 + k, an id that has no member entry
        // in the guild.
        if (k % 10 == 0) {
            content += " and <@" + std::to_string(5000 + k) + ">";
        }
        // Authors cycle through the first five members, 1000 to 1004.
        messages += std::string(k == 0 ? "" : ",") + R"({"id": ")" + id + R"(", "author": ")" +
                    std::to_string(1000 + k % 5) + R"(", "content": ")" + content + R"("})";
    }
    return R"({
  "tokens": [{"token": "Bot bot-token", "user_id": "900"}],
  "users": [{"id": "900", "username": "bot", "bot": true}],
  "guilds": [{"id": "200", "name": "Guild", "icon": null, "roles": [], "members": [)" +
           members + R"(],
    "channels": [{"id": "300", "type": 4, "name": "Text", "position": 0},
                 {"id": "301", "type": 0, "name": "general", "parent_id": "300", "position": 0}]}],
  "messages": {"301": [)" +
           messages + R"(]}
})";
}

class MemberGatewayTest : public ExportWorldTest {
  protected:
    MemberGatewayTest() : ExportWorldTest(mentionWorld()) {}

    struct Export {
        ExportResult result;
        std::map<std::string, std::string> documents;  // by file name
    };

    // limits and cancellation pass straight into the environment, and gateway chooses whether
    // members are read over the gateway at all.
    Export run(const std::string& name, bool gateway, const discord::gateway::GatewayLimits& limits = {},
               const discord::Cancellation* cancellation = nullptr) {
        ExportOptions o;
        o.token = "Bot bot-token";
        o.tokenKind = discord::TokenKind::Bot;
        o.allChannels = {record("301", "general")};
        o.selectedChannels = o.allChannels;
        o.formats = {FormatId::HtmlDark, FormatId::Json};
        o.outputPath = (folder_ / name / "%C.html").string();
        o.after = "2024/01/01 00:00:00";
        o.before = "2024/01/02 00:00:00";
        ExportEnvironment environment{api_, cancellation};
        environment.memberGateway = gateway;
        environment.gatewayLimits = limits;
        Export done{runExport(o, environment), {}};
        // A document that was not written reads as an empty string, so a missing file shows up as
        // a mismatch rather than a thrown error.
        for (const char* file : {"general.html", "general.json"}) {
            std::string document = sw::testing::readFileIfAny(folder_ / name / file).value_or("");
            // The moment of the export is the one thing two exports may differ in.
            const std::size_t exportedAt = document.find("\"exportedAt\": ");
            if (exportedAt != std::string::npos) {
                // Erases from the key up to the line break, keeping the break, so the rest of both
                // documents lines up.
                document.erase(exportedAt, document.find('\n', exportedAt) - exportedAt);
            }
            done.documents[file] = std::move(document);
        }
        return done;
    }

    // The fake server logs each gateway event as a request under /gateway/, so counting those
    // paths counts events of one kind.
    std::size_t gatewayEvents(const std::string& name) const { return requestsTo("/gateway/" + name); }
};

TEST_F(MemberGatewayTest, EveryWayOfReadingMembersWritesTheSameDocuments) {
    // The REST run is the reference: every case below must write the same two documents.
    const Export byRest = run("rest", false);
    ASSERT_TRUE(byRest.result.errors.empty());
    ASSERT_EQ(byRest.result.count, static_cast<std::uint64_t>(MESSAGES));
    ASSERT_NE(byRest.documents.at("general.html").find("@Nick 1003"), std::string::npos);
    EXPECT_EQ(gatewayEvents("connect"), 0u);
    const std::size_t restMemberReads = requestsTo("/members/");
    // More than 200 member reads shows that REST fetched members one at a time, so a case with
    // zero reads got every member another way.
    ASSERT_GT(restMemberReads, 200u);

    using discord::gateway::GatewayLimits;
    using fake::GatewayConfig;
    using fake::GatewayMisbehaviour;
    // Used by the cases where the server never gives a valid answer, so the run gives up waiting
    // after 1.5 seconds.
    GatewayLimits quick;
    quick.answerTimeout = std::chrono::milliseconds(1500);
    // Applies one change to a default GatewayConfig, so each case states only what differs.
    const auto config = [](auto change) {
        GatewayConfig c;
        change(c);
        return c;
    };
    struct Case {
        const char* name;
        GatewayConfig gateway;
        GatewayLimits limits;
        bool fallsBack;    // the run says the gateway was given up
        bool restForSome;  // some members still came by REST
    };
    // Refusal, a missing intent, bad frames, a wrong nonce and silence must raise the fallback
    // warning and send some members through REST. unasked-users keeps the gateway but still needs
    // REST for some members, and the first three cases must need no REST at all.
    const std::vector<Case> cases = {
        {"gateway", {}, {}, false, false},
        {"resumed", config([](GatewayConfig& c) { c.dropAtRequest = 1; }), {}, false, false},
        {"rate-limited",
         config([](GatewayConfig& c) {
             c.memberRequestLimit = 1;
             c.memberRequestWindowSeconds = 0.2;
         }),
         {},
         false,
         false},
        {"refused", config([](GatewayConfig& c) { c.refuse = true; }), {}, true, true},
        {"no-intent", config([](GatewayConfig& c) { c.requireMembersIntent = true; }), {}, true, true},
        {"malformed",
         config([](GatewayConfig& c) { c.misbehaviour = GatewayMisbehaviour::MalformedFrame; }),
         {},
         true,
         true},
        {"oversized",
         config([](GatewayConfig& c) { c.misbehaviour = GatewayMisbehaviour::OversizedFrame; }),
         {},
         true,
         true},
        {"wrong-nonce", config([](GatewayConfig& c) { c.misbehaviour = GatewayMisbehaviour::WrongNonce; }),
         quick, true, true},
        {"unasked-users",
         config([](GatewayConfig& c) { c.misbehaviour = GatewayMisbehaviour::UnaskedUsers; }),
         {},
         false,
         true},
        {"silent", config([](GatewayConfig& c) { c.misbehaviour = GatewayMisbehaviour::Silent; }), quick,
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the log so the counts below cover this case only.
        server_.clearRequests();
        server_.configureGateway(c.gateway);
        const Export byGateway = run(c.name, true, c.limits);
        EXPECT_TRUE(byGateway.result.errors.empty());
        for (const auto& [file, document] : byRest.documents) {
            EXPECT_TRUE(byGateway.documents.at(file) == document) << file << " differs";
        }
        const bool warned =
            std::find(byGateway.result.warnings.begin(), byGateway.result.warnings.end(),
                      messages::Message("runner.membersOneByOne")) != byGateway.result.warnings.end();
        EXPECT_EQ(warned, c.fallsBack);
        EXPECT_EQ(requestsTo("/members/") > 0, c.restForSome);
        // When REST was not used, more than one request-members event must appear, so the members
        // were asked for across several gateway requests.
        if (!c.restForSome) {
            EXPECT_GT(gatewayEvents("request-members"), 1u);
        }
    }
}

TEST_F(MemberGatewayTest, TheGatewayResumesAfterADropAndWaitsOutItsLimit) {
    fake::GatewayConfig config;
    // Dropping the connection at the second request and allowing one member request per 0.2 s
    // makes the client both resume and wait out the limit within one export.
    config.dropAtRequest = 2;
    config.memberRequestLimit = 1;
    config.memberRequestWindowSeconds = 0.2;
    server_.configureGateway(config);
    const Export done = run("out", true);
    // Neither the drop nor the limit may produce a warning, and no member may be read over REST.
    EXPECT_TRUE(done.result.warnings.empty());
    EXPECT_EQ(gatewayEvents("identify"), 1u);
    EXPECT_EQ(gatewayEvents("resume"), 1u);
    EXPECT_GE(gatewayEvents("rate-limited"), 1u);
    EXPECT_EQ(requestsTo("/members/"), 0u);
}

TEST_F(MemberGatewayTest, ACancelledRunClosesTheConnection) {
    // A silent gateway never answers, so the run can only end through the cancellation.
    fake::GatewayConfig silent;
    silent.misbehaviour = fake::GatewayMisbehaviour::Silent;
    server_.configureGateway(silent);
    discord::Cancellation cancellation;
    // Cancels at the moment the client asks for members, that is, while it is waiting on the
    // gateway.
    server_.onRequest([&](const fake::LoggedRequest& request) {
        if (request.path == "/gateway/request-members") {
            cancellation.cancel();
        }
    });
    discord::gateway::GatewayLimits patient;
    // Five minutes far exceeds the 30-second wait below, so the timeout cannot be what ends the
    // run.
    patient.answerTimeout = std::chrono::minutes(5);
    const Export done = run("out", true, patient, &cancellation);
    // The cancelled channel is reported by its name.
    EXPECT_EQ(done.result.cancelled, std::vector<std::string>{"general"});
    // The close handshake ends on the server's side just after the client returns.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Polls every 10 ms for up to 30 s, because the server logs client-close after runExport has
    // already returned.
    while (gatewayEvents("client-close") == 0 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(gatewayEvents("client-close"), 1u);
}

}  // namespace
}  // namespace sw::exporter
