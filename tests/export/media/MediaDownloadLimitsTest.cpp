#include <gtest/gtest.h>

#include "../ExportWorld.h"
#include "engine/export/media/AssetAddress.h"
#include "engine/export/media/HttpAssetDownload.h"

namespace sw::exporter {
namespace {

using namespace testing;

const std::string BODY(400, 'x');

class MediaDownloadLimitsTest : public ExportWorldTest {
  protected:
    MediaDownloadLimitsTest()
        : ExportWorldTest(R"({"tokens": [{"token": "user-token", "user_id": "100"}],
                              "users": [{"id": "100", "username": "alice"}],
                              "cdn": [{"path": "/external/a/file.bin", "text": ")" +
                          BODY + R"("},
                                      {"path": "/external/a/slow.bin", "text": "late"}]})") {}

    // Downloads `name` to the scratch folder with the given time limit; answers whether it was
    // stored, and gathers the warnings.
    bool download(std::string_view name, std::optional<std::uint64_t> declaredSize,
                  std::chrono::milliseconds timeLimit = std::chrono::seconds(30)) {
        const AssetDownload get = httpAssetDownload(
            http_, {}, [this](messages::Message warning) { warnings_.push_back(std::move(warning)); },
            [timeLimit](std::optional<std::uint64_t>) { return timeLimit; });
        return get(server_.origin() + "/external/a/" + std::string(name), (folder_ / name).string(),
                   declaredSize);
    }

    std::vector<messages::Message> warnings_;
};

TEST_F(MediaDownloadLimitsTest, ABodyLargerThanDeclaredIsRefusedWithAWarning) {
    EXPECT_FALSE(download("file.bin", 10));
    EXPECT_TRUE(filesBelow(folder_).empty());
    EXPECT_EQ(warnings_, std::vector{messages::Message("media.largerThanDeclared", {{"file", "file.bin"}})});

    warnings_.clear();
    EXPECT_TRUE(download("file.bin", BODY.size()));
    EXPECT_EQ(readFile(folder_ / "file.bin"), BODY);
    EXPECT_TRUE(download("file.bin", std::nullopt));
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(MediaDownloadLimitsTest, ADownloadPastItsTimeLimitIsGivenUpWithAWarning) {
    // The server holds the answer far longer than the limit allows.
    server_.script("/external/a/slow.bin", {fake::ScriptedResponse::stalled(std::chrono::seconds(5))});
    EXPECT_FALSE(download("slow.bin", std::nullopt, std::chrono::milliseconds(200)));
    EXPECT_TRUE(filesBelow(folder_).empty());
    EXPECT_EQ(warnings_, std::vector{messages::Message("media.tooSlow", {{"file", "slow.bin"}})});
}

TEST_F(MediaDownloadLimitsTest, ALinkPastItsExpiryIsNamedInAWarning) {
    // The CDN answers an expired signed address as a file that does not exist (the server holds
    // no gone.png).
    for (const char* expiry : {"65a1b2c3", "ffffffffff"}) {
        warnings_.clear();
        const std::string name = std::string("gone.png?ex=") + expiry + "&is=65a0&hm=ab";
        EXPECT_FALSE(download(name, std::nullopt));
        if (std::string_view(expiry) == "65a1b2c3") {  // January 2024: long past
            EXPECT_EQ(warnings_, std::vector{messages::Message("media.expired", {{"file", "gone.png"}})});
        } else {  // not yet expired: a missing file, nothing to say about links
            EXPECT_TRUE(warnings_.empty());
        }
    }
    EXPECT_EQ(signedAddressExpiry("https://cdn.discordapp.com/a.png?ex=10&is=2"), 16);
    EXPECT_EQ(signedAddressExpiry("https://cdn.discordapp.com/a.png?size=1&ex=zz"), std::nullopt);
    EXPECT_EQ(signedAddressExpiry("https://cdn.discordapp.com/a.png"), std::nullopt);
}

TEST(MediaDownloadLimits, TimeGrowsWithTheDeclaredSize) {
    EXPECT_EQ(downloadTimeLimit(std::nullopt), std::chrono::seconds(60));
    EXPECT_EQ(downloadTimeLimit(ASSET_MIN_BYTES_PER_SECOND * 100), std::chrono::seconds(160));
}

}  // namespace
}  // namespace sw::exporter
