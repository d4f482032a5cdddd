/*
 * Checks the log commands against the log file in the fixture's home. The tests cover write_log's
 * one line per call, escaping of control characters, truncation of very long messages, rotation
 * past a size limit, whole lines under concurrent writers and a silent skip when the log cannot be
 * written. They also check open_log_dir and the startup line written directly through LogFile with
 * a seconds timestamp.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <set>
#include <sstream>
#include <thread>

#include "AppTestEnvironment.h"
#include "app/LogFile.h"
#include "app/UserFolders.h"

namespace json = boost::json;
namespace fs = std::filesystem;
using sw::app::testing::AppFixture;
using sw::app::testing::readFile;
using sw::app::testing::writeFile;

TEST(WriteLog, AppendsOneBracketedLinePerCall) {
    AppFixture app;
    // write_log answers null whether or not it wrote anything.
    EXPECT_EQ(app.value("write_log", json::object{{"level", "info"}, {"message", "started"}}),
              json::value(nullptr));
    app.value("write_log", json::object{{"level", "error"}, {"message", "boom @ app.js:3\n  at f"}});
    app.value("write_log", json::object{{"level", "info"}, {"message", "前端启动，URL=app://index.html"}});
    EXPECT_EQ(readFile(app.home.logFile()),
              "[info] started\n[error] boom @ app.js:3\\n  at f\n[info] 前端启动，URL=app://index.html\n");
}

TEST(WriteLog, AMessageCannotForgeLinesOrGrowTheLogWithoutBound) {
    AppFixture app;
    // The level is escaped as well; CR, LF, ESC and DEL become \r, \n, \x1b and \x7f.
    app.value("write_log",
              json::object{{"level", "info\n[error"}, {"message", "a\r\n[error] forged\x1b[31m\x7f"}});
    EXPECT_EQ(readFile(app.home.logFile()), "[info\\n[error] a\\r\\n[error] forged\\x1b[31m\\x7f\n");

    fs::remove(app.home.logFile());
    const std::string huge = std::string(100'000, 'x') + "é";
    // A message of about 100,000 bytes is cut to a line under 70,000 bytes that ends with a note
    // ending in "more bytes)".
    app.value("write_log", json::object{{"level", "info"}, {"message", huge}});
    const std::string line = readFile(app.home.logFile());
    EXPECT_LT(line.size(), 70'000u);
    EXPECT_NE(line.find("more bytes)\n"), std::string::npos);

    // Past its size limit the log starts afresh and keeps the previous one.
    writeFile(app.home.logFile(), std::string(10 << 20, '.'));
    app.value("write_log", json::object{{"level", "info"}, {"message", "fresh"}});
    EXPECT_EQ(readFile(app.home.logFile()), "[info] fresh\n");
    EXPECT_EQ(fs::file_size(app.home.logFile().parent_path() / "scrollwise.log.1"), size_t{10} << 20);
}

TEST(WriteLog, ConcurrentLinesNeverInterleave) {
    AppFixture app;
    // 6 threads each write 40 messages of "t:i" followed by 20,000 copies of the thread's own
    // letter, so any interleaving would break the letter run of a line.
    constexpr int THREADS = 6, LINES = 40;
    std::vector<std::thread> writers;
    for (int t = 0; t < THREADS; ++t)
        writers.emplace_back([&app, t] {
            for (int i = 0; i < LINES; ++i) {
                const std::string message =
                    std::to_string(t) + ":" + std::to_string(i) + std::string(20'000, 'a' + t);
                app.call("write_log", json::object{{"level", "info"}, {"message", message}});
            }
        });
    for (auto& writer : writers)
        writer.join();
    std::istringstream lines(readFile(app.home.logFile()));
    std::set<std::string> seen;
    for (std::string line; std::getline(lines, line);) {
        ASSERT_TRUE(line.starts_with("[info] ")) << line.substr(0, 40);
        const std::string message = line.substr(7);
        const size_t colon = message.find(':');
        // The digits before the colon identify the thread, and so which letter its line must end
        // with.
        const int t = std::stoi(message.substr(0, colon));
        ASSERT_EQ(message.substr(message.size() - 20'000), std::string(20'000, 'a' + t))
            << message.substr(0, 10);
        seen.insert(message.substr(0, message.size() - 20'000));
    }
    // 240 distinct "t:i" prefixes show that no line was lost or merged.
    EXPECT_EQ(seen.size(), static_cast<size_t>(THREADS * LINES));
}

TEST(WriteLog, AnUnwritableLogIsSilentlySkipped) {
    AppFixture app;
    // A file standing where the state folder should be makes the log unwritable.
    writeFile(app.home.home() / ".local/state", "a file where the state folder should be");
    EXPECT_EQ(app.value("write_log", json::object{{"level", "info"}, {"message", "lost"}}),
              json::value(nullptr));
}

TEST(OpenLogDir, CreatesTheFolderOpensItAndAnswersItsPath) {
    AppFixture app;
    const fs::path folder = app.home.logFile().parent_path();
    // open_log_dir creates the folder, asks the platform to open it exactly once and answers its
    // path.
    EXPECT_EQ(app.value("open_log_dir"), json::value(folder.string()));
    EXPECT_TRUE(fs::is_directory(folder));
    EXPECT_EQ(app.platform.openedFolders, std::vector<std::string>{folder.string()});
}

TEST(StartupLog, WritesSecondsAndTextBesideTheSettings) {
    sw::app::testing::TemporaryHome home;
    // appendStartupLine writes without the command table, using folders read from the system's
    // environment.
    sw::app::LogFile::appendStartupLine(sw::app::UserFolders::fromSystem(), "主窗口已创建并置前");
    const std::string text = readFile(home.home() / ".config/Scrollwise/scrollwise.log");
    const size_t close = text.find("] ");
    ASSERT_TRUE(text.starts_with("[") && close != std::string::npos) << text;
    // The number inside the brackets is read as seconds and must lie within a minute of the
    // current time.
    const long long seconds = std::stoll(text.substr(1, close - 1));
    EXPECT_NEAR(static_cast<double>(seconds), static_cast<double>(std::time(nullptr)), 60.0);
    EXPECT_EQ(text.substr(close), "] 主窗口已创建并置前\n");
}
