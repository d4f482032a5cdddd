#include <gtest/gtest.h>

#include <boost/json.hpp>

#include "engine/export/ChannelExportJob.h"
#include "engine/export/documents/DocumentFormats.h"
#include "export/ExportWorld.h"

// The JSON and HTML writers behind the real job: parts, member lookups and closing groups.

namespace sw::exporter {
namespace {

using namespace testing;

class JobDocumentsTest : public ExportWorldTest {
  protected:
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

}  // namespace
}  // namespace sw::exporter
