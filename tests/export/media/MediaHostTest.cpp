#include <gtest/gtest.h>

#include "../ExportWorld.h"
#include "engine/export/ExportRunner.h"

namespace sw::exporter {
namespace {

using namespace testing;

// A message with a GIF sticker, which Discord serves from its media host only, and a PNG sticker,
// which its CDN serves; fake-discord serves the two hosts on two origins.
std::string stickerWorld() {
    return R"({
  "tokens": [{"token": "user-token", "user_id": "100"}],
  "users": [{"id": "100", "username": "alice", "discriminator": "0", "avatar": null}],
  "guilds": [{"id": "200", "name": "Guild", "icon": null, "roles": [], "members": [],
    "channels": [{"id": "301", "type": 0, "name": "general", "position": 0}]}],
  "messages": {
    "301": [{"id": ")" +
           std::string(M1) + R"(", "author": "100", "content": "",
             "sticker_items": [{"id": "7", "name": "dance", "format_type": 4},
                               {"id": "8", "name": "wave", "format_type": 1}]}]
  },
  "placeholder_media": true
})";
}

class MediaHostTest : public ExportWorldTest {
  protected:
    MediaHostTest() : ExportWorldTest(stickerWorld()) {}

    // The requests for a path, by the origin they were sent to.
    std::vector<std::pair<std::string, int>> requestsFor(std::string_view path) const {
        std::vector<std::pair<std::string, int>> found;
        for (const fake::LoggedRequest& request : server_.requests()) {
            if (request.path == path) {
                found.emplace_back(request.origin, request.status);
            }
        }
        return found;
    }
};

TEST_F(MediaHostTest, GifStickersAreStoredFromTheMediaHostAndOthersFromTheCdn) {
    ExportOptions o;
    o.token = "user-token";
    o.allChannels = {record("301", "general")};
    o.allChannels[0].parentId.reset();
    o.selectedChannels = o.allChannels;
    o.formats = {FormatId::HtmlDark};
    o.after = "2024/01/01 00:00:00";
    o.before = "2024/01/02 00:00:00";
    o.outputPath = (folder_ / "out/%C.html").string();
    o.downloadAssets = true;
    o.assetsDirPath = (folder_ / "out/media").string();
    ExportResult result = runExport(o, {api_, nullptr}, nullptr);
    ASSERT_TRUE(result.errors.empty()) << result.errors[0];
    // The page's fonts are not in this world; every sticker was stored.
    for (const messages::Message& warning : result.warnings) {
        EXPECT_EQ(warning.id, "media.pageFilesNotStored");
    }

    using Answers = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(requestsFor("/stickers/7.gif"), (Answers{{server_.mediaOrigin(), 200}}));
    EXPECT_EQ(requestsFor("/stickers/8.png"), (Answers{{server_.origin(), 200}}));
    const std::string page = readFile(folder_ / "out/general.html");
    EXPECT_EQ(page.find("/stickers/"), std::string::npos) << "a sticker kept its remote address";
    const std::vector<std::string> stored = filesBelow(folder_ / "out/media");
    EXPECT_TRUE(
        std::any_of(stored.begin(), stored.end(), [](const std::string& f) { return f.ends_with(".gif"); }));
    EXPECT_TRUE(
        std::any_of(stored.begin(), stored.end(), [](const std::string& f) { return f.ends_with(".png"); }));
}

}  // namespace
}  // namespace sw::exporter
