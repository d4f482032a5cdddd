/*
 * Drives the file commands through AppFixture, whose temporary home stands in for the user's home
 * folder. The tests cover write_file with byte-array or base64 contents, file_exists and
 * dir_exists, list_dir ordering and name decoding, and the commands that report the home folder,
 * the default output path and the app info. Paths that start with ~ resolve under that home, and
 * an empty path resolves to the downloads folder. Failures are checked by their leading text and
 * path, and each test also checks that a failed write leaves nothing behind.
 */
#include <gtest/gtest.h>

#include "AppTestEnvironment.h"

namespace json = boost::json;
namespace fs = std::filesystem;
using sw::app::testing::AppFixture;
using sw::app::testing::namesIn;
using sw::app::testing::readFile;
using sw::app::testing::writeFile;

TEST(WriteFile, CreatesMissingFoldersInsideHomeAndReplacesContent) {
    AppFixture app;
    // "~/" resolves to the fixture's home, and the missing exports/deep folders are created.
    const fs::path expected = app.home.home() / "exports/deep/a.txt";
    EXPECT_EQ(app.value("write_file", json::object({{"path", "~/exports/deep/a.txt"},
                                                    {"contents", json::array{104, 105}}})),
              json::value(expected.string()));
    EXPECT_EQ(readFile(expected), "hi");

    // Writing an empty array to an existing file truncates it to zero bytes, and only a.txt
    // remains in the folder, so no temporary file is left behind.
    EXPECT_EQ(
        app.value("write_file", json::object({{"path", expected.string()}, {"contents", json::array{}}})),
        json::value(expected.string()));
    EXPECT_TRUE(fs::exists(expected));
    EXPECT_EQ(fs::file_size(expected), 0u);
    EXPECT_EQ(namesIn(expected.parent_path()), std::vector<std::string>{"a.txt"});

    // A name as long as the file system allows still fits beside its temporary file.
    const std::string longName(255, 'n');
    // A 255-byte name has no room for a longer temporary name, yet the write still succeeds.
    app.value("write_file", json::object({{"path", "~/exports/" + longName}, {"contents", json::array{1}}}));
    EXPECT_EQ(fs::file_size(app.home.home() / "exports" / longName), 1u);
}

TEST(WriteFile, FailuresNameThePathAndLeaveNothingBehind) {
    AppFixture app;
    const fs::path home = app.home.home();
    // A plain file named blocker makes creating a folder beneath it fail.
    writeFile(home / "blocker", "a file where a folder should be");
    fs::create_directories(home / "Downloads");
    app.home.setDownloads("$HOME/Downloads");
    // Paths containing NUL are built with explicit lengths such as 9 and 11, because a plain
    // literal would end at the NUL.
    struct Case {
        std::string path;
        std::string error;
    } cases[] = {
        {"~/blocker/x.txt", "创建目录失败 (" + (home / "blocker").string() + "): "},
        // Empty text means the downloads folder, which is not a file.
        {"", "写入文件失败 (" + (home / "Downloads").string() + "): "},
        {std::string("~/a\0b.txt", 9), "写入文件失败 (" + home.string() + std::string("/a\0b.txt): ", 11)},
        {std::string("~/x\0y/b.txt", 11), "创建目录失败 (" + home.string() + std::string("/x\0y): ", 7)},
    };
    for (const auto& c : cases) {
        const auto result = app.call(
            "write_file", json::object({{"path", json::string(c.path)}, {"contents", json::array{1}}}));
        ASSERT_FALSE(result.ok()) << c.path;
        // Each error begins with the fixed text and the path, and the system's own reason follows.
        EXPECT_EQ(result.error().substr(0, c.error.size()), c.error);
        EXPECT_GT(result.error().size(), c.error.size()) << "the system's reason follows";
    }
    // Apart from the fixture's .config, the home holds only what the test made, so no failed write
    // left a file or folder.
    EXPECT_EQ(namesIn(home), (std::vector<std::string>{".config", "Downloads", "blocker"}));
    EXPECT_TRUE(namesIn(home / "Downloads").empty());
}

TEST(WriteFile, TheBridgeRejectsContentsThatAreNotBytes) {
    AppFixture app;
    // Numbers outside a byte, fractions, strings, and arrays of strings are all refused on
    // `contents`.
    for (const char* contents : {"[256]", "[-1]", "[1.5]", "\"abc\"", "[\"1\"]"}) {
        const auto result =
            app.call("write_file", json::object({{"path", "~/x.bin"}, {"contents", json::parse(contents)}}));
        EXPECT_FALSE(result.ok()) << contents;
        EXPECT_NE(result.error().find("`contents`"), std::string::npos) << result.error();
    }
    EXPECT_FALSE(fs::exists(app.home.home() / "x.bin"));
}

TEST(WriteFile, TakesTheContentsAsBase64) {
    AppFixture app;
    const fs::path target = app.home.home() / "b.bin";
    // "AP9oaQ==" decodes to the four bytes 0, 255, 'h', 'i', as the next check reads back.
    EXPECT_EQ(app.value("write_file", json::object({{"path", "~/b.bin"}, {"contentsBase64", "AP9oaQ=="}})),
              json::value(target.string()));
    EXPECT_EQ(readFile(target), std::string("\0\xffhi", 4));

    // Undecodable base64, neither key, or both keys together are all refused without touching the
    // file.
    struct Case {
        json::object args;
        const char* error;
    } cases[] = {
        {{{"path", "~/b.bin"}, {"contentsBase64", "not base64!"}}, "invalid args `contentsBase64`"},
        {{{"path", "~/b.bin"}}, "give either contents or contentsBase64"},
        {{{"path", "~/b.bin"}, {"contents", json::array{1}}, {"contentsBase64", "AQ=="}},
         "give either contents or contentsBase64"},
    };
    for (const auto& c : cases) {
        const auto result = app.call("write_file", c.args);
        ASSERT_FALSE(result.ok()) << c.error;
        EXPECT_NE(result.error().find(c.error), std::string::npos) << result.error();
    }
    EXPECT_EQ(readFile(target), std::string("\0\xffhi", 4)) << "a refused write keeps the file";
}

TEST(FileAndDirExists, AnswerOnlyForTheirOwnKind) {
    AppFixture app;
    writeFile(app.home.home() / "f.txt", "x");
    fs::create_directories(app.home.home() / "d");
    // The symlink to d reports as a folder, which shows that the check follows links.
    fs::create_symlink(app.home.home() / "d", app.home.home() / "link-to-d");
    // Surrounding spaces are trimmed, while an embedded NUL or a path beneath a file answers false
    // for both kinds.
    struct Case {
        std::string path;
        bool isFile;
        bool isDir;
    } cases[] = {
        {"~/f.txt", true, false},         {"~/d", false, true},
        {"~/link-to-d", false, true},     {"~/missing", false, false},
        {" ~/f.txt ", true, false},       {std::string("~/f.txt\0x", 9), false, false},
        {"~/f.txt/inside", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app.value("file_exists", json::object({{"path", json::string(c.path)}})),
                  json::value(c.isFile))
            << c.path;
        EXPECT_EQ(app.value("dir_exists", json::object({{"path", json::string(c.path)}})),
                  json::value(c.isDir))
            << c.path;
    }
}

// Folders come before files, and within each group "A" (0x41) sorts before "a" (0x61) and "C.txt"
// before "b.txt", the order of their bytes.
TEST(ListDir, FoldersFirstThenByteOrder) {
    AppFixture app;
    const fs::path folder = app.home.home() / "list";
    for (const char* name : {"a", "A"})
        fs::create_directories(folder / name);
    for (const char* name : {"b.txt", "C.txt"})
        writeFile(folder / name, "");
    const json::value listed = app.value("list_dir", json::object({{"path", "~/list"}}));
    const json::array expected = {
        json::object{{"name", "A"}, {"path", (folder / "A").string()}, {"isDir", true}},
        json::object{{"name", "a"}, {"path", (folder / "a").string()}, {"isDir", true}},
        json::object{{"name", "C.txt"}, {"path", (folder / "C.txt").string()}, {"isDir", false}},
        json::object{{"name", "b.txt"}, {"path", (folder / "b.txt").string()}, {"isDir", false}},
    };
    EXPECT_EQ(listed, json::value(expected));
    // The serialized text shows the key order of each entry: name, path, isDir.
    EXPECT_EQ(json::serialize(listed.as_array()[0]),
              R"({"name":"A","path":")" + (folder / "A").string() + R"(","isDir":true})");
}

TEST(ListDir, NonUtf8NamesAreShownWithReplacementCharacters) {
    AppFixture app;
    const fs::path folder = app.home.home() / "odd";
    // The lone byte 0xE9 is not valid UTF-8, so it is shown as U+FFFD.
    writeFile(folder / "caf\xE9.txt", "");
    const json::value listed = app.value("list_dir", json::object({{"path", folder.string()}}));
    EXPECT_EQ(listed.as_array()[0].as_object().at("name"), json::value("caf\uFFFD.txt"));
}

TEST(ListDir, AMissingFolderIsAnError) {
    AppFixture app;
    const auto result = app.call("list_dir", json::object({{"path", "~/nope"}}));
    ASSERT_FALSE(result.ok());
    // The error begins with the fixed read-folder text and the resolved path.
    EXPECT_EQ(result.error().rfind("读取目录失败 (" + (app.home.home() / "nope").string() + "): ", 0), 0u)
        << result.error();
}

TEST(UserFolderCommands, DefaultOutputFollowsTheDownloadsFolder) {
    AppFixture app;
    const std::string home = app.home.home().string();
    EXPECT_EQ(app.value("get_home_dir"), json::value(home));
    // No user-dirs entry: the home folder stands in for downloads.
    EXPECT_EQ(app.value("get_default_output_path"), json::value(home + "/Scrollwise"));
    app.home.setDownloads("$HOME/Téléchargements");
    EXPECT_EQ(app.value("get_default_output_path"), json::value(home + "/Téléchargements/Scrollwise"));
    app.home.setDownloads("/srv/dl");
    EXPECT_EQ(app.value("get_default_output_path"), json::value("/srv/dl/Scrollwise"));
    EXPECT_FALSE(fs::exists("/srv/dl"));

    const json::value info = app.value("get_app_info");
    // get_app_info repeats the default output path and home folder in a fixed key order.
    EXPECT_EQ(json::serialize(info),
              R"({"version":"1.0.2","defaultOutputPath":"/srv/dl/Scrollwise","homeDir":")" + home +
                  R"(","platform":"linux"})");
}
