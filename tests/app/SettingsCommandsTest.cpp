/*
 * Tests the save_settings and load_settings commands through an AppFixture, checking the exact
 * bytes written to the settings file, the error texts returned for bad or unwritable files, and
 * how the "token" field is kept in a secret store instead of the file. Each test builds its own
 * fixture and calls commands either as JSON objects through app.value and app.call, or as raw JSON
 * text through app.table.call. It then reads the file back. A scoped file-size limit makes writes
 * fail as on a full disk, so the save's failure path can be checked. The last test drives
 * FileSecretStore directly in a temporary home.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "AppTestEnvironment.h"
#include "app/FileSecretStore.h"

namespace json = boost::json;
namespace fs = std::filesystem;
using sw::app::testing::AppFixture;
using sw::app::testing::readFile;
using sw::app::testing::secretIn;
using sw::app::testing::writeFile;

namespace {

// Wraps a JSON text as the {"data": ...} object that save_settings takes; a malformed text throws
// from json::parse and fails the test.
json::object saveArgs(std::string_view documentJson) {
    return json::object{{"data", json::parse(documentJson)}};
}

// Folds a command's outcome into one string so errors compare directly; a success yields
// "(succeeded)", which no expected error text matches, so an unexpected success shows as a
// readable mismatch.
std::string errorOf(AppFixture& app, std::string_view command, const json::value& args = json::object{}) {
    const auto result = app.call(command, args);
    return result.ok() ? "(succeeded)" : result.error();
}

// rfind starting at position 0 can only match at index 0, so this is a prefix test that never
// scans the rest of the text; an empty prefix always matches.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
}

// Makes every write that would grow a file past a few bytes fail, as on a full disk.
class TinyFileSizeLimit {
  public:
    // Saves both limits and then lowers only the soft one to 8 bytes. SIGXFSZ is ignored before
    // the limit drops, so an oversized write returns an error instead of killing the test process.
    TinyFileSizeLimit() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit tiny = saved_;
        tiny.rlim_cur = 8;
        setrlimit(RLIMIT_FSIZE, &tiny);
    }
    // Restores the limit before the handler. Until this runs, every write in the process past 8
    // bytes fails, including the fixture's own.
    ~TinyFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }

  private:
    // Zero-initialized, so the destructor restores a defined value even if getrlimit fails.
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

}  // namespace

// Keys come out sorted (fmt, theme, token), indented by two spaces with ": " separators, and with
// no newline after the closing brace. A successful save answers null.
TEST(SaveSettings, WritesSortedTwoSpaceJsonWithoutAFinalLineBreak) {
    AppFixture app;
    const char* document = R"json({"token":"","fmt":"HTML (Dark)","theme":"Dark"})json";
    const char* expected = "{\n  \"fmt\": \"HTML (Dark)\",\n  \"theme\": \"Dark\",\n  \"token\": \"\"\n}";
    EXPECT_EQ(app.value("save_settings", saveArgs(document)), json::value(nullptr));
    EXPECT_EQ(readFile(app.home.settingsFile()), expected);
}

// Keys at every level are ordered by byte value, so "A" and "B" precede lowercase keys, and "é",
// whose UTF-8 starts above 0x7F, comes last. The unsigned 64-bit maximum is written whole, 1e21
// becomes 1e+21, 1e-7 stays in exponent form, -0.000001 stays in fixed form, and empty containers
// print as [] and {}.
TEST(SaveSettings, SortsEveryLevelByBytesAndKeepsNumbersAsThePageWroteThem) {
    AppFixture app;
    json::object args =
        saveArgs(R"({"b":{"z":1,"B":[1.5,1e21,1e-7,-0.000001,0.1,0,{}],"a":[]},)"
                 R"("é":"q\"\\\n\u0001/ü","A":18446744073709551615,"n":-3,"t":true,"x":null})");
    // Set directly: Boost.JSON 1.81 reads some long decimals one unit off in the last place.
    args["data"].as_object()["b"].as_object()["B"].as_array()[5] = 123456789012345678901234.0;
    app.value("save_settings", args);
    EXPECT_EQ(readFile(app.home.settingsFile()),
              "{\n"
              "  \"A\": 18446744073709551615,\n"
              "  \"b\": {\n"
              "    \"B\": [\n"
              "      1.5,\n"
              "      1e+21,\n"
              "      1e-7,\n"
              "      -0.000001,\n"
              "      0.1,\n"
              "      1.2345678901234569e+23,\n"
              "      {}\n"
              "    ],\n"
              "    \"a\": [],\n"
              "    \"z\": 1\n"
              "  },\n"
              "  \"n\": -3,\n"
              "  \"t\": true,\n"
              "  \"x\": null,\n"
              "  \"é\": \"q\\\"\\\\\\n\\u0001/ü\"\n"
              "}");
    // What was written reads back as the same document.
    EXPECT_EQ(app.value("load_settings").as_object().at("b").as_object().at("z"), json::value(1));
}

TEST(SaveSettings, AnyDocumentThePageCanWriteReadsBack) {
    AppFixture app;
    // Null is a document too.
    EXPECT_EQ(app.table.call("save_settings", R"({"data":null})"), R"({"ok":true,"value":null})");
    // A null document is written as the bare text "null", with nothing around it.
    EXPECT_EQ(readFile(app.home.settingsFile()), "null");

    // Beyond a double's range the page writes null, and so does the host.
    EXPECT_EQ(app.table.call("save_settings", R"({"data":{"big":1e999,"small":-1e999}})"),
              R"({"ok":true,"value":null})");
    // Out-of-range numbers are stored as null, so the reload below sees nulls, not infinities.
    EXPECT_EQ(readFile(app.home.settingsFile()), "{\n  \"big\": null,\n  \"small\": null\n}");
    EXPECT_EQ(app.value("load_settings"), json::parse(R"({"big":null,"small":null})"));

    // Deeper than the JSON library's default of 32 levels.
    const std::string deep = std::string(200, '[') + "1" + std::string(200, ']');
    // 200 levels pass through both save and load. The comparison parses with hostJsonParseOptions
    // because a plain parse would stop at the default depth.
    EXPECT_EQ(app.table.call("save_settings", R"({"data":)" + deep + "}"), R"({"ok":true,"value":null})");
    EXPECT_EQ(app.value("load_settings"), json::parse(deep, {}, sw::app::hostJsonParseOptions()));
}

TEST(LoadSettings, AnswersWhatTheFileHolds) {
    AppFixture app;
    // With no settings file, load answers null rather than an error.
    EXPECT_EQ(app.value("load_settings"), json::value(nullptr)) << "no file yet";
    // Any JSON value, not only an object, is handed back as read.
    writeFile(app.home.settingsFile(), "[1,\"two\",{\"x\":3}]");
    EXPECT_EQ(app.value("load_settings"), json::parse(R"([1,"two",{"x":3}])"));
    writeFile(app.home.settingsFile(), "\"just text\"");
    EXPECT_EQ(app.value("load_settings"), json::value("just text"));
}

TEST(LoadSettings, BadFilesGiveTheirErrorTexts) {
    AppFixture app;
    writeFile(app.home.settingsFile(), "{\"fmt\": ");
    // Positions are 1-based: "{\"fmt\": " is 8 characters long, so the text ends at column 9.
    EXPECT_EQ(errorOf(app, "load_settings"), "解析设置失败: incomplete JSON at line 1 column 9");
    writeFile(app.home.settingsFile(), "{\n  \"fmt\": \"CSV\",\n  }");
    EXPECT_EQ(errorOf(app, "load_settings"), "解析设置失败: syntax error at line 3 column 3");
    // \xE9 alone is not valid UTF-8. It fails with the read prefix, not the parse prefix.
    writeFile(app.home.settingsFile(), "{\"fmt\": \"caf\xE9\"}");
    EXPECT_PRED2(startsWith, errorOf(app, "load_settings"), "读取设置失败: ");
    fs::remove(app.home.settingsFile());
    fs::create_directories(app.home.settingsFile());  // exists but cannot be read as a file
    EXPECT_PRED2(startsWith, errorOf(app, "load_settings"), "读取设置失败: ");
    // Saving over it fails too, and says so.
    EXPECT_PRED2(startsWith, errorOf(app, "save_settings", saveArgs("{}")), "写入设置失败: ");
    // The failed save left the directory in place rather than removing it.
    EXPECT_TRUE(fs::is_directory(app.home.settingsFile()));
}

TEST(SaveSettings, AFailedWriteKeepsThePreviousSettings) {
    AppFixture app;
    app.value("save_settings", saveArgs(R"({"fmt":"CSV","theme":"Light"})"));
    const std::string before = readFile(app.home.settingsFile());
    {
        // The limit lasts only for this block, and the destructor lifts it before the file is read
        // back.
        TinyFileSizeLimit fullDisk;
        EXPECT_PRED2(startsWith, errorOf(app, "save_settings", saveArgs(R"({"fmt":"JSON","theme":"Dark"})")),
                     "写入设置失败: ");
    }
    // The earlier bytes survive, so the new text is not written over the settings file directly.
    EXPECT_EQ(readFile(app.home.settingsFile()), before);
    EXPECT_EQ(app.value("load_settings"), json::parse(R"({"fmt":"CSV","theme":"Light"})"));
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(app.home.settingsFile().parent_path()))
        left.push_back(entry.path().filename().string());
    // Only the settings file remains, so the failed save cleaned up whatever it had written beside
    // it.
    EXPECT_EQ(left, std::vector<std::string>{"settings.json"}) << "no temporary file is left behind";

    fs::remove_all(app.home.home() / ".config");
    // A plain file where the configuration folder belongs makes creating that folder fail, which
    // has its own prefix.
    writeFile(app.home.home() / ".config", "a file where the configuration folder should be");
    EXPECT_PRED2(startsWith, errorOf(app, "save_settings", saveArgs("{}")), "创建目录失败: ");
}

TEST(SettingsToken, LivesInTheSecretStoreNotInTheFile) {
    AppFixture app;
    const char* document = R"({"token":"mfa.secret-token","tokenType":"user","isTokenPersisted":true})";
    app.value("save_settings", saveArgs(document));
    // The token goes to the store under "token", and the file keeps "token": "". Load still
    // returns the whole document, so it puts the stored token back.
    const std::string file = readFile(app.home.settingsFile());
    EXPECT_EQ(file.find("mfa.secret-token"), std::string::npos);
    EXPECT_NE(file.find("\"token\": \"\""), std::string::npos);
    EXPECT_EQ(app.secrets.values.at("token"), "mfa.secret-token");
    EXPECT_EQ(app.value("load_settings"), json::parse(document));

    // "Remember token" off: the page saves "" and the stored token goes away.
    app.value("save_settings", saveArgs(R"({"token":"","isTokenPersisted":false})"));
    // An empty token with isTokenPersisted false removes the key from the store.
    EXPECT_FALSE(app.secrets.values.contains("token"));
    EXPECT_EQ(app.value("load_settings"), json::parse(R"({"isTokenPersisted":false,"token":""})"));

    // A file from before the token moved still loads with its token; the next save moves it.
    writeFile(app.home.settingsFile(), R"({"token":"old-plain"})");
    EXPECT_EQ(app.value("load_settings"), json::parse(R"({"token":"old-plain"})"));
    // Resaving the loaded document moves the plain token into the store and blanks it in the file;
    // loading still returns it.
    app.value("save_settings", json::object{{"data", app.value("load_settings")}});
    EXPECT_EQ(readFile(app.home.settingsFile()), "{\n  \"token\": \"\"\n}");
    EXPECT_EQ(app.value("load_settings"), json::parse(R"({"token":"old-plain"})"));
}

TEST(SettingsToken, AStoreThatRefusesKeepsTheOldSettings) {
    AppFixture app;
    app.value("save_settings", saveArgs(R"({"token":"","fmt":"CSV"})"));
    const std::string before = readFile(app.home.settingsFile());
    app.secrets.writable = false;
    EXPECT_PRED2(startsWith, errorOf(app, "save_settings", saveArgs(R"({"token":"t","fmt":"JSON"})")),
                 "写入设置失败: ");
    // When the token cannot be stored, the settings file is not replaced.
    EXPECT_EQ(readFile(app.home.settingsFile()), before);
}

TEST(SettingsToken, ForgettingRemovesTheTokenOrSaysItCouldNot) {
    AppFixture app;
    app.value("save_settings", saveArgs(R"({"token":"remembered"})"));
    // A store that will not be read may still hold the token: it is removed all the same.
    app.secrets.readable = false;
    app.value("save_settings", saveArgs(R"({"token":""})"));
    EXPECT_FALSE(app.secrets.values.contains("token"));

    // One that refuses to remove it fails the save, says so, and keeps the previous settings file.
    app.secrets.readable = true;
    app.value("save_settings", saveArgs(R"({"token":"remembered","fmt":"CSV"})"));
    const std::string before = readFile(app.home.settingsFile());
    app.secrets.writable = false;
    EXPECT_PRED2(startsWith, errorOf(app, "save_settings", saveArgs(R"({"token":"","fmt":"JSON"})")),
                 "写入设置失败: the saved token could not be removed");
    // Both the stored token and the previous file are kept when removal is refused.
    EXPECT_EQ(app.secrets.values.at("token"), "remembered");
    EXPECT_EQ(readFile(app.home.settingsFile()), before);
}

TEST(FileSecretStore, KeepsSecretsInAnOwnerOnlyFile) {
    sw::app::testing::TemporaryHome home;
    const fs::path file = home.root() / "config/secrets.json";
    sw::app::FileSecretStore store(file);
    EXPECT_EQ(secretIn(store, "token"), "(absent)");
    // Removing a key that is not present reports success.
    EXPECT_TRUE(store.remove("token")) << "removing what is not there is not a failure";
    ASSERT_TRUE(store.write("token", "abc"));
    // Only the owner may read or write the file (mode 0600).
    EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // A new store on the same path sees the value, so values persist in the file between
    // instances.
    sw::app::FileSecretStore reopened(file);
    EXPECT_EQ(secretIn(reopened, "token"), "abc");
    ASSERT_TRUE(store.write("token", "def"));
    EXPECT_EQ(secretIn(store, "token"), "def");
    EXPECT_TRUE(store.remove("token"));
    EXPECT_EQ(secretIn(store, "token"), "(absent)");

    // A damaged file cannot say whether it holds the token; removing replaces it.
    writeFile(file, R"({"token":"ab)");
    // A truncated file reads as "(unreadable)", not "(absent)". Remove still succeeds and leaves a
    // file in which the key reads as absent.
    EXPECT_EQ(secretIn(store, "token"), "(unreadable)");
    EXPECT_TRUE(store.remove("token"));
    EXPECT_EQ(secretIn(store, "token"), "(absent)");
}
