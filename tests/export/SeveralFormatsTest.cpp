/*
 * Checks that exporting one channel to several formats in a single run writes the same files as
 * one run per format, while fetching pages and media only once. options selects channel 301 of the
 * shared world for one day under a scratch output path, and run hands the options to runExport
 * with no cancellation. withoutMoments removes the parts of a document that change between runs
 * before files are compared. Further tests cover a fixed file name taking each format's extension,
 * formats that would share a file, and a failing format leaving no file of any format.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "ExportWorld.h"
#include "engine/export/ExportRunner.h"
#include "support/WrittenTexts.h"

namespace sw::exporter {
namespace {

using namespace testing;

// What differs from one moment to the next: the JSON document's time of writing, and the signed
// attachment addresses the server gives out ("?ex=…&is=…&hm=…&"). The rest must match byte for
// byte.
std::string withoutMoments(std::string document) {
    // Erases from the key to the line break; a document without the key is left alone.
    if (const std::size_t key = document.find("\"exportedAt\""); key != std::string::npos) {
        document.erase(key, document.find('\n', key) - key);
    }
    // Each address loses its query from "?ex=" up to the next quote, line break, comma, space or
    // '<', so cat.png?ex=1&is=2&hm=3" becomes cat.png". Searching again from the same position
    // finds the next address.
    for (std::size_t at = document.find("?ex="); at != std::string::npos; at = document.find("?ex=", at)) {
        document.erase(at, document.find_first_of("\"\n, <", at) - at);
    }
    return document;
}

class SeveralFormatsTest : public ExportWorldTest {
  protected:
    // Both channel lists hold only 301, so each run exports that channel's five messages of the
    // day.
    ExportOptions options(std::string outputPath, std::vector<FormatId> formats) const {
        ExportOptions o;
        o.token = "user-token";
        o.allChannels = {record("301", "general")};
        o.selectedChannels = {record("301", "general")};
        o.outputPath = (folder_ / outputPath).string();
        o.after = "2024/01/01 00:00:00";
        o.before = "2024/01/02 00:00:00";
        o.formats = std::move(formats);
        return o;
    }

    ExportResult run(const ExportOptions& o) { return runExport(o, {api_, nullptr}); }
};

TEST_F(SeveralFormatsTest, OneFetchWritesWhatSeparateRunsWrite) {
    struct Case {
        std::string name;
        bool media;
        std::string partition;
    };
    // One case downloads media and two split documents into parts; each case runs all four formats
    // together, then each format alone.
    const Case cases[] = {{"media", true, ""}, {"size parts", false, "1kb"}, {"count parts", false, "2"}};
    const std::vector<FormatId> formats{FormatId::Text, FormatId::Json, FormatId::HtmlDark, FormatId::Csv};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the scratch folder so files left by the previous case are not counted.
        std::filesystem::remove_all(folder_);
        const auto shaped = [&](ExportOptions o) {
            o.downloadAssets = c.media;
            // A folder name with a space checks that the paths written into HTML match across
            // runs.
            o.assetsDirPath = (folder_ / "media files").string();  // HTML writes the space as %20
            o.partitionMode = c.partition.empty() ? PartitionMode::None : PartitionMode::Size;
            o.partitionValue = c.partition;
            return o;
        };

        server_.clearRequests();
        const ExportResult together = run(shaped(options("together/", formats)));
        ASSERT_TRUE(together.errors.empty()) << together.errors[0];
        const std::size_t pageReads = requestsTo("/channels/301/messages");
        const std::size_t downloads = requestsTo("/attachments/");

        server_.clearRequests();
        for (const FormatId format : formats) {
            const ExportResult alone = run(shaped(options("alone/", {format})));
            ASSERT_TRUE(alone.errors.empty()) << alone.errors[0];
        }
        // One set of page reads (and media downloads) for four documents.
        EXPECT_EQ(pageReads * formats.size(), requestsTo("/channels/301/messages"));
        if (c.media) {
            EXPECT_GT(downloads, 0u);
            EXPECT_EQ(downloads * formats.size(), requestsTo("/attachments/"));
        }

        const std::vector<std::string> files = filesBelow(folder_ / "alone");
        EXPECT_EQ(filesBelow(folder_ / "together"), files);
        // Every file but the folder's export state is a document of the run.
        EXPECT_EQ(together.files.size() + 1, files.size());
        for (const std::string& file : files) {
            EXPECT_EQ(withoutMoments(readFile(folder_ / "together" / file)),
                      withoutMoments(readFile(folder_ / "alone" / file)))
                << file;
        }
        ASSERT_EQ(together.results.size(), 1u);
        const ChannelResult& channel = together.results[0];
        ASSERT_EQ(channel.formats.size(), formats.size());
        std::size_t listed = 0;
        // Formats are reported in the order requested, each with at least one file, and their
        // paths add up to the channel's list.
        for (std::size_t i = 0; i < formats.size(); ++i) {
            EXPECT_EQ(channel.formats[i].format, formats[i]);
            EXPECT_FALSE(channel.formats[i].filePaths.empty());
            listed += channel.formats[i].filePaths.size();
        }
        EXPECT_EQ(listed, channel.filePaths.size());
        EXPECT_EQ(channel.count, 5u);
    }
}

TEST_F(SeveralFormatsTest, AFixedFileNameTakesEachFormatsExtension) {
    // The file name chat.log keeps its stem and takes each format's extension. Csv listed twice
    // yields one set of CSV files, and three messages per part splits the five messages into two
    // parts.
    ExportOptions o = options("out/chat.log", {FormatId::Csv, FormatId::Text, FormatId::Csv});
    o.partitionMode = PartitionMode::Count;
    o.partitionValue = "3";
    const ExportResult result = run(o);
    ASSERT_TRUE(result.errors.empty()) << result.errors[0];
    EXPECT_EQ(filesBelow(folder_),
              (std::vector<std::string>{"out/.scrollwise-state.json", "out/chat [part 1].csv",
                                        "out/chat [part 1].txt", "out/chat [part 2].csv",
                                        "out/chat [part 2].txt"}));
    ASSERT_EQ(result.results.size(), 1u);
    // The channel's filePath is the first part of the first format.
    EXPECT_EQ(result.results[0].filePath, (folder_ / "out/chat [part 1].csv").string());
    EXPECT_EQ(result.results[0].formats[1].filePaths,
              (std::vector<std::string>{(folder_ / "out/chat [part 1].txt").string(),
                                        (folder_ / "out/chat [part 2].txt").string()}));

    // The HTML themes share an extension: their files would overwrite each other.
    server_.clearRequests();
    // Dark and Light HTML share an extension, so the run is refused with one error naming both,
    // before any request reaches the server.
    const ExportResult themes = run(options("out/", {FormatId::HtmlDark, FormatId::HtmlLight}));
    EXPECT_EQ(
        writtenTexts(themes.errors),
        std::vector<std::string>{
            "所选的几种格式会写入同一个文件（扩展名相同），请只保留其中一种：HTML (Dark)、HTML (Light)"});
    EXPECT_TRUE(server_.requests().empty());
}

TEST_F(SeveralFormatsTest, AFormatThatCannotBeWrittenLeavesNoFileOfAnyFormat) {
    // A folder where the JSON document goes: it cannot be put in place after the text one was.
    const std::string jsonName = "Guild - Text - general [301] (2024-01-01 to 2024-01-02).json";
    // A non-empty directory sits at the JSON document's path, so the JSON file cannot be put in
    // place after the text file was written.
    std::filesystem::create_directories(folder_ / "out" / jsonName / "taken");
    ExportResult blocked = run(options("out/", {FormatId::Text, FormatId::Json}));
    ASSERT_EQ(blocked.errors.size(), 1u);
    EXPECT_TRUE(blocked.files.empty());
    // The text file written first must be gone as well.
    EXPECT_EQ(filesBelow(folder_ / "out"), std::vector<std::string>{});
    std::filesystem::remove_all(folder_ / "out");

    // A writer whose file cannot grow: the JSON document is larger than the text one may be.
    std::signal(SIGXFSZ, SIG_IGN);
    // SIGXFSZ is ignored above so that a write past the size limit fails with "File too large"
    // instead of ending the test process.
    rlimit original{};
    ::getrlimit(RLIMIT_FSIZE, &original);
    rlimit small = original;
    // A 3000-byte soft limit on file size applies to both writers, and the JSON document goes over
    // it.
    small.rlim_cur = 3000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    ExportResult full = run(options("out/", {FormatId::Text, FormatId::Json}));
    ::setrlimit(RLIMIT_FSIZE, &original);
    // Both the limit and the signal are restored before the assertions, so a failing check leaves
    // neither set.
    std::signal(SIGXFSZ, SIG_DFL);
    ASSERT_EQ(full.errors.size(), 1u);
    EXPECT_NE(sw::messages::asWritten(full.errors[0]).find("File too large"), std::string::npos)
        << full.errors[0];
    EXPECT_EQ(filesBelow(folder_ / "out"), std::vector<std::string>{});
}

}  // namespace
}  // namespace sw::exporter
