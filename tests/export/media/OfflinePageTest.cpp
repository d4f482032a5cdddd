/*
 * Checks how dark HTML exports of two channels load their page files. Without media download, the
 * pages point at the public library, font and emoji addresses and nothing under /gh/ is fetched.
 * With it, each library, font and emoji image is stored once in the shared out/media folder and
 * both pages point there. A fake server built from offlineWorld answers the API and mirrors the
 * /gh/ files, and requestsTo counts what was asked, so fetch counts show sharing and reuse. A
 * subclass leaves one font off the mirror to reach the fallback and its warning, and the last test
 * feeds downloads to writeLottieStickerScript directly.
 */
#include <gtest/gtest.h>

#include "../ExportWorld.h"
#include "engine/export/ExportRunner.h"
#include "engine/export/media/LottieStickerScript.h"
#include "engine/export/media/PageLibraries.h"
#include "support/WrittenTexts.h"

namespace sw::exporter {
namespace {

using namespace testing;

constexpr std::string_view FONTS_PATH = "/gh/discord-fonts/gg-sans@1/";
constexpr std::string_view GRINNING_PATH = "/gh/twitter/twemoji@latest/assets/svg/1f600.svg";

// Two channels whose messages show an emoji and a code block; the fake server also serves the
// page's fonts and the emoji's Twemoji image (as the page asset mirror), all but `missingFont`.
std::string offlineWorld(std::string_view missingFont = "") {
    // Ten font entries, one per style and weight (2 × 5), each followed by a comma; the emoji
    // entry appended after them is always last, so the array never ends in a comma even when a
    // font is skipped.
    std::string cdn;
    for (std::string_view style : {"normal", "italic"}) {
        for (std::string_view weight : {"400", "500", "600", "700", "800"}) {
            const std::string name = "ggsans-" + std::string(style) + "-" + std::string(weight) + ".woff2";
            // A font left out of the mirror cannot be fetched, which is how UnstoredPageFileTest
            // reaches the warning path.
            if (name != missingFont) {
                cdn += R"({"path": ")" + std::string(FONTS_PATH) + name + R"(", "text": "font"},)";
            }
        }
    }
    cdn += R"({"path": ")" + std::string(GRINNING_PATH) +
           R"(", "content_type": "image/svg+xml", "text": "<svg/>"})";
    // Only the message in general holds a js code block; both messages hold the emoji, so both
    // pages need the emoji image and the fonts.
    return R"({
  "tokens": [{"token": "user-token", "user_id": "100"}],
  "users": [{"id": "100", "username": "alice", "discriminator": "0", "avatar": null}],
  "guilds": [{"id": "200", "name": "Guild", "icon": null, "roles": [], "members": [],
    "channels": [{"id": "301", "type": 0, "name": "general", "position": 0},
                 {"id": "302", "type": 0, "name": "random", "position": 1}]}],
  "messages": {
    "301": [{"id": ")" +
           std::string(M1) + R"(", "author": "100", "content": "hi 😀\n```js\nlet a = 1\n```"}],
    "302": [{"id": ")" +
           std::string(M2) + R"(", "author": "100", "content": "😀 too"}]
  },
  "cdn": [)" +
           cdn + "]}";
}

// The guild id and name match the one guild of offlineWorld, so the options name channels the fake
// server knows.
discord::ChannelRecord channel(std::string id, std::string name) {
    discord::ChannelRecord record;
    record.id = std::move(id);
    record.name = std::move(name);
    record.guildId = "200";
    record.guildName = "Guild";
    return record;
}

class OfflinePageTest : public ExportWorldTest {
  protected:
    // The world defaults to the full mirror; taking it as an argument lets a subclass export
    // against a world with a file missing.
    explicit OfflinePageTest(const std::string& world = offlineWorld()) : ExportWorldTest(world) {}

    // Exports both channels as dark HTML over one day; %C gives one page per channel name, and
    // media decides whether page files are downloaded into out/media. parallelLimit 2 lets both
    // channels run at once, which is what gives the single-fetch counts below their meaning.
    ExportResult exportHtml(bool media) {
        ExportOptions o;
        o.token = "user-token";
        o.allChannels = {channel("301", "general"), channel("302", "random")};
        o.selectedChannels = o.allChannels;
        o.formats = {FormatId::HtmlDark};
        o.after = "2024/01/01 00:00:00";
        o.before = "2024/01/02 00:00:00";
        o.outputPath = (folder_ / "out/%C.html").string();
        o.downloadAssets = media;
        o.assetsDirPath = (folder_ / "out/media").string();
        o.parallelLimit = 2;
        return runExport(o, {api_, nullptr}, nullptr);
    }

    std::string document(std::string_view name) const { return readFile(folder_ / "out" / name); }
    std::filesystem::path media(std::string_view name) const { return folder_ / "out/media" / name; }
};

TEST_F(OfflinePageTest, OnlinePagesLoadTheirFilesFromThePublicHosts) {
    ExportResult result = exportHtml(false);
    ASSERT_TRUE(result.errors.empty()) << result.errors[0];
    const std::string page = document("general.html");
    for (std::string_view url : {HIGHLIGHT_SCRIPT_URL, DARK_CODE_STYLE_URL, LOTTIE_SCRIPT_URL}) {
        EXPECT_NE(page.find(url), std::string::npos) << url;
    }
    EXPECT_NE(page.find(std::string(PAGE_FONTS_BASE) + "ggsans-italic-800.woff2"), std::string::npos);
    // Without media download no media folder is created at all.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "out/media"));
    // Nothing below the mirror path was requested, so the public addresses are written without
    // being fetched.
    EXPECT_EQ(requestsTo("/gh/"), 0u);
}

TEST_F(OfflinePageTest, SharedPageFilesAreStoredOncePerMediaFolder) {
    ExportResult first = exportHtml(true);
    ASSERT_TRUE(first.errors.empty()) << first.errors[0];
    EXPECT_TRUE(first.warnings.empty()) << first.warnings[0];

    // Both pages point at the one stored copy of every file they load; nothing stays public.
    for (std::string_view name : {"general.html", "random.html"}) {
        const std::string page = document(name);
        // Neither public host may remain in either page once media is stored.
        EXPECT_EQ(page.find("cdnjs.cloudflare.com"), std::string::npos) << name;
        EXPECT_EQ(page.find("cdn.jsdelivr.net"), std::string::npos) << name;
        EXPECT_NE(page.find("media/lottie-web-5.8.1-light.min.js\""), std::string::npos) << name;
        EXPECT_NE(page.find("media/ggsans-normal-400-"), std::string::npos) << name;
        EXPECT_NE(page.find("media/1f600-"), std::string::npos) << name;
    }
    // Only the general message has a code block, so the code style sheet is checked on that page
    // alone.
    EXPECT_NE(document("general.html").find("media/highlight.js-9.15.6-solarized-dark.css\""),
              std::string::npos);
    for (std::string_view url : {HIGHLIGHT_SCRIPT_URL, DARK_CODE_STYLE_URL, LOTTIE_SCRIPT_URL}) {
        const std::optional<BundledLibrary> library = findBundledLibrary(url);
        ASSERT_TRUE(library.has_value());
        // Each stored library must hold the program's bundled copy of the entry found for its
        // public address.
        EXPECT_TRUE(holdsBundledLibrary(media(library->fileName).string(), *library)) << url;
    }
    // Two channels at once, yet each shared file was fetched once.
    EXPECT_EQ(requestsTo(FONTS_PATH), 10u);
    // The fonts count is 10, two styles × five weights, and the emoji image 1, fetched once each
    // although both pages ran in parallel and use them.
    EXPECT_EQ(requestsTo(GRINNING_PATH), 1u);

    // A later export into the same folder fetches none of them again, and puts back the program's
    // own copy of a library that was changed on disk.
    const std::filesystem::path script = media("highlight.js-9.15.6.js");
    // Overwrites the stored script so the next run finds content that differs from the bundled
    // library.
    std::ofstream(script, std::ios::trunc) << "alert('changed')";
    ExportResult again = exportHtml(true);
    ASSERT_TRUE(again.errors.empty()) << again.errors[0];
    // Still 11 (10 fonts + 1 emoji), since the request log was not cleared: the second run reused
    // every stored file.
    EXPECT_EQ(requestsTo("/gh/"), 11u);
    EXPECT_TRUE(holdsBundledLibrary(script.string(), *findBundledLibrary(HIGHLIGHT_SCRIPT_URL)));
}

class UnstoredPageFileTest : public OfflinePageTest {
  protected:
    // Drops only the italic 800 font from the mirror.
    UnstoredPageFileTest() : OfflinePageTest(offlineWorld("ggsans-italic-800.woff2")) {}
};

TEST_F(UnstoredPageFileTest, StaysAtItsPublicAddressWithAWarning) {
    ExportResult result = exportHtml(true);
    ASSERT_TRUE(result.errors.empty()) << result.errors[0];
    const std::string missing = std::string(PAGE_FONTS_BASE) + "ggsans-italic-800.woff2";
    // Exactly one warning, naming the one file that could not be stored.
    ASSERT_EQ(result.warnings.size(), 1u);
    EXPECT_NE(sw::messages::asWritten(result.warnings[0])
                  .find("1 page file(s) could not be stored with the media (ggsans-italic-800.woff2)"),
              std::string::npos)
        << result.warnings[0];
    const std::string page = document("general.html");
    // The missing font keeps its public address while its siblings, such as italic 700, point at
    // stored copies.
    EXPECT_NE(page.find(missing), std::string::npos);
    EXPECT_NE(page.find("media/ggsans-italic-700-"), std::string::npos);
    // No file of any kind may be left in the media folder for the font that failed.
    for (const std::string& file : filesBelow(folder_ / "out/media")) {
        EXPECT_FALSE(file.starts_with("ggsans-italic-800")) << file;
    }
}

// The script beside a stored animation holds only our own lines and the animation as re-written
// JSON, without expressions (texts under "x"; the key's other uses stay); a download that is not
// a JSON object gets no script.
TEST_F(OfflinePageTest, LottieScriptsCarryOnlyData) {
    // data is the JSON the script must end with, or nullopt when no script may be written.
    struct Case {
        std::string download;
        std::optional<std::string> data;
    };
    // The first case shows the data is written again compactly; the second keeps a closing script
    // tag as plain string content; the third drops each string "x" under an object while keeping
    // "x" where it holds an object or an array; the last three are not JSON objects.
    const Case cases[] = {
        {R"({"v": "5.8.1",  "layers": []})", R"({"v":"5.8.1","layers":[]})"},
        {R"({"nm": "</script><script>alert(1)</script>"})", R"({"nm":"</script><script>alert(1)</script>"})"},
        {R"J({"layers": [{"ks": {"o": {"a": 0, "k": 100, "x": "Function('alert(1)')()"},
                                 "p": {"s": true, "x": {"a": 0, "k": 1, "x": "alert(2)"}}},
                          "shapes": [{"o": {"x": [1], "y": [0]}}]}]})J",
         R"({"layers":[{"ks":{"o":{"a":0,"k":100},"p":{"s":true,"x":{"a":0,"k":1}}},"shapes":[{"o":{"x":[1],"y":[0]}}]}]})"},
        {"alert(document.cookie)", std::nullopt},
        {R"({"v": 1}); alert(1); ({)", std::nullopt},
        {"[1, 2]", std::nullopt},
    };
    const std::filesystem::path json = folder_ / "sticker.json";
    for (const Case& c : cases) {
        // Removes the previous case's script so a rejected download can't pass by finding a
        // leftover file.
        std::filesystem::remove(json.string() + ".js");
        std::ofstream(json, std::ios::trunc) << c.download;
        // The return value says whether a script was written and must match whether data was
        // expected.
        EXPECT_EQ(writeLottieStickerScript(json.string()), c.data.has_value()) << c.download;
        if (c.data) {
            const std::string script = readFile(json.string() + ".js");
            EXPECT_TRUE(script.starts_with("(function (element, animation) {")) << script;
            // The data follows the fixed function header as the last argument, so this check pins
            // the whole tail of the script.
            EXPECT_TRUE(script.ends_with(", " + *c.data + ");\n")) << script;
        } else {
            EXPECT_FALSE(std::filesystem::exists(json.string() + ".js")) << c.download;
        }
    }
}

}  // namespace
}  // namespace sw::exporter
