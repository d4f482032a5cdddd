#include <gtest/gtest.h>

#include "AppTestEnvironment.h"

namespace json = boost::json;
namespace fs = std::filesystem;
using sw::app::AppServices;
using sw::app::testing::AppFixture;
using sw::app::testing::writeFile;

TEST(PickOutputPath, TitleAndStartingFolder) {
    AppFixture app;
    const fs::path home = app.home.home();
    writeFile(home / "out/old.html", "");
    struct Case {
        json::object args;
        std::string title;
        std::string start;
    } cases[] = {
        {{}, "选择输出位置", ""},
        {{{"title", nullptr}, {"defaultPath", "  "}}, "选择输出位置", ""},
        {{{"title", "Choose output file"}, {"defaultPath", "~/out"}},
         "Choose output file",
         (home / "out").string()},
        // A file, or a folder that does not exist, starts in its parent.
        {{{"defaultPath", "~/out/old.html"}}, "选择输出位置", (home / "out").string()},
        {{{"defaultPath", "~/missing/deeper"}}, "选择输出位置", (home / "missing").string()},
    };
    for (const auto& c : cases) {
        app.platform.pickerCalls.clear();
        EXPECT_EQ(app.value("pick_output_path", c.args), json::value(nullptr));  // cancelled
        ASSERT_EQ(app.platform.pickerCalls.size(), 1u);
        EXPECT_EQ(app.platform.pickerCalls[0].title, c.title);
        EXPECT_EQ(app.platform.pickerCalls[0].defaultPath, c.start);
    }
    // The default title follows the host's language.
    AppServices english = app.services;
    english.language = "en";
    app.platform.pickerCalls.clear();
    EXPECT_TRUE(buildCommandTable(english).dispatch("pick_output_path", json::object{}).ok());
    ASSERT_EQ(app.platform.pickerCalls.size(), 1u);
    EXPECT_EQ(app.platform.pickerCalls[0].title, "Choose the output location");

    app.platform.pickerAnswer = "/chosen/folder";
    EXPECT_EQ(app.value("pick_output_path"), json::value("/chosen/folder"));
    app.platform.pickerFails = true;
    const auto failed = app.call("pick_output_path");
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "打开选择器失败: no display");
}

TEST(OpenDirAndReveal, HandTheRightFolderToTheFileManager) {
    AppFixture app;
    const fs::path home = app.home.home();
    writeFile(home / "out/a.html", "");
    for (const char* path : {"~/out", "~/out/a.html", "~/gone/a.html"})
        EXPECT_EQ(app.value("open_dir", json::object{{"path", path}}), json::value(nullptr));
    EXPECT_EQ(app.platform.openedFolders,
              (std::vector<std::string>{(home / "out").string(), (home / "out").string(),
                                        (home / "gone").string()}));

    // A missing item is revealed all the same: the file manager shows what it can.
    for (const char* path : {"~/out/a.html", "~/gone/a.html"})
        EXPECT_EQ(app.value("reveal_in_folder", json::object{{"path", path}}), json::value(nullptr));
    EXPECT_EQ(app.platform.revealedItems,
              (std::vector<std::string>{(home / "out/a.html").string(), (home / "gone/a.html").string()}));

    // A file named as a folder is never what gets opened: its folder is, or nothing.
    writeFile(home / "out/run-me.sh", "#!/bin/sh\n");
    app.platform.openedFolders.clear();
    app.platform.revealedItems.clear();
    app.value("open_dir", json::object{{"path", "~/out/run-me.sh/"}});
    app.value("open_dir", json::object{{"path", "~/out/run-me.sh/x"}});
    EXPECT_EQ(app.platform.openedFolders, std::vector<std::string>{(home / "out").string()});
    app.value("reveal_in_folder", json::object{{"path", "~/out/run-me.sh/"}});
    // Nothing can be shown inside a file: the answer is null, without asking the file manager.
    EXPECT_EQ(app.value("reveal_in_folder", json::object{{"path", "~/out/run-me.sh/x"}}),
              json::value(nullptr));
    EXPECT_EQ(app.platform.revealedItems, std::vector<std::string>{(home / "out/run-me.sh").string()});

    // When the file manager cannot be started, the answer names the folder to open by hand.
    app.platform.fileManagerWorks = false;
    const std::string byHand = "打开文件夹失败: the file manager could not be started。请自行打开：";
    for (const char* command : {"reveal_in_folder", "open_dir"}) {
        const auto failed = app.call(command, json::object{{"path", "~/out/a.html"}});
        ASSERT_FALSE(failed.ok()) << command;
        EXPECT_EQ(failed.error(), byHand + (home / "out").string()) << command;
    }
    const auto logs = app.call("open_log_dir", json::object{});
    ASSERT_FALSE(logs.ok());
    EXPECT_EQ(logs.error().rfind(byHand + home.string(), 0), 0u) << logs.error();
}
