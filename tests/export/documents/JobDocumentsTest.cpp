#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <set>

#include "engine/export/ChannelExportJob.h"
#include "engine/export/documents/DocumentFormats.h"
#include "export/ExportWorld.h"

// The JSON and HTML writers behind the real job: parts, member lookups and closing groups.

namespace sw::exporter {
namespace {

using namespace testing;

class JobDocumentsTest : public ExportWorldTest {
  protected:
    JobDocumentsTest() = default;
    explicit JobDocumentsTest(const std::string& world) : ExportWorldTest(world) {}

    ChannelJobResult run(FormatId format, std::string partitionLimit = "") {
        ChannelJobParams p;
        p.token = "user-token";
        p.channelId = "301";
        p.after = "2024/01/01 00:00:00";
        p.before = "2024/01/02 00:00:00";
        p.formats = {format};
        p.partitionLimit = std::move(partitionLimit);
        return startExportJob(p, {api_, nullptr, folder_});
    }

    static std::string text(const JobDocument& document) { return readFile(document.file->temporaryPath()); }

    static std::size_t count(const std::string& text, std::string_view what) {
        std::size_t n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
            ++n;
        }
        return n;
    }
};

TEST_F(JobDocumentsTest, EveryJsonPartIsADocumentOfItsOwnMessages) {
    ChannelJobResult result = run(FormatId::Json, "2");
    ASSERT_FALSE(result.error) << *result.error;
    ASSERT_EQ(result.documents.size(), 3u);
    const std::vector<std::int64_t> expected{2, 2, 1};
    for (std::size_t i = 0; i < 3; ++i) {
        boost::json::value document = boost::json::parse(text(result.documents[i]));
        EXPECT_EQ(document.at("messageCount").as_int64(), expected[i]);
        EXPECT_EQ(document.at("messages").as_array().size(), static_cast<std::size_t>(expected[i]));
    }
    // The member read gives the author's nick and role colour.
    boost::json::value first = boost::json::parse(text(result.documents[0]));
    const boost::json::value& author = first.at("messages").at(0).at("author");
    EXPECT_EQ(author.at("nickname").as_string(), "Ally");
    EXPECT_EQ(author.at("color").as_string(), "#FF0000");
    EXPECT_EQ(first.at("channel").at("category").as_string(), "Text");
}

TEST_F(JobDocumentsTest, HtmlPartsCloseEveryElementTheyOpen) {
    for (std::string limit : {"", "2"}) {
        ChannelJobResult result = run(FormatId::HtmlLight, limit);
        ASSERT_FALSE(result.error) << *result.error;
        std::size_t containers = 0;
        for (const JobDocument& document : result.documents) {
            std::string page = text(document);
            EXPECT_EQ(count(page, "<div"), count(page, "</div>")) << document.fileName;
            EXPECT_TRUE(page.ends_with("</body></html>"));
            containers += count(page, "class=\"chatlog__message-container");
        }
        EXPECT_EQ(containers, 5u);
    }
}

// The export world with a reaction on the first message by 250 users and 3 burst (super) reactors.
std::string worldWithManyReactors() {
    boost::json::value world = boost::json::parse(exportWorld());
    boost::json::array normal;
    boost::json::array burst;
    for (int i = 0; i < 253; ++i) {
        boost::json::object user{{"id", std::to_string(1000 + i)}, {"username", "user" + std::to_string(i)}};
        (i < 250 ? normal : burst).push_back(std::move(user));
    }
    world.at("messages").at("301").at(0).as_object()["reactions"] =
        boost::json::array{boost::json::object{{"emoji", boost::json::object{{"id", nullptr}, {"name", "🎉"}}},
                                               {"users", std::move(normal)},
                                               {"burst_users", std::move(burst)}}};
    return boost::json::serialize(world);
}

class ReactionUsersJobTest : public JobDocumentsTest {
  protected:
    ReactionUsersJobTest() : JobDocumentsTest(worldWithManyReactors()) {}
};

TEST_F(ReactionUsersJobTest, EveryReactorIsListedPageByPageEachMarkedBurstOrNormal) {
    ChannelJobResult result = run(FormatId::Json);
    ASSERT_FALSE(result.error) << *result.error;
    boost::json::value document = boost::json::parse(text(result.documents.at(0)));
    const boost::json::value& reaction = document.at("messages").at(0).at("reactions").at(0);
    EXPECT_EQ(reaction.at("count").as_int64(), 253);
    const boost::json::array& users = reaction.at("users").as_array();
    ASSERT_EQ(users.size(), 253u);
    std::set<std::string> ids;
    for (std::size_t i = 0; i < users.size(); ++i) {
        ids.insert(std::string(users[i].at("id").as_string()));
        EXPECT_EQ(users[i].at("isBurst").as_bool(), i >= 250) << i;
    }
    EXPECT_EQ(ids.size(), 253u);
    // Three pages of normal reactors, one of burst reactors.
    EXPECT_EQ(requestsTo("/reactions/"), 4u);
}

}  // namespace
}  // namespace sw::exporter
