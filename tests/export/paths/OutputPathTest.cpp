/*
 * Tests the exporter's path and file-name helpers: template expansion and the choice between one
 * output file and a folder, the output-path check for several channels, part-name insertion, path
 * arithmetic per platform, escaping and shortening of a job's file name, reserved names and the
 * parsing of partition limits. Two tests read their expectations from case files through
 * expectCaseFile, which passes each case's input to a lambda and compares the returned text. Names
 * holding dates are built under a UTC time zone guard so the dates don't shift.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "engine/export/PartitionLimit.h"
#include "engine/export/paths/FileNames.h"
#include "engine/export/paths/JobFileName.h"
#include "engine/export/paths/OutputPath.h"
#include "engine/export/paths/PathArithmetic.h"
#include "engine/export/paths/ReservedFileNames.h"
#include "support/CaseFile.h"
#include "support/TimeZoneGuard.h"

namespace sw::exporter {
namespace {

// The guild name holds a colon and a non-ASCII letter, so templates must escape the one and keep
// the other.
NamingContext general() {
    NamingContext context;
    context.guildId = "7";
    context.guildName = "Café: Bar";
    context.channelId = "42";
    context.channelName = "general";
    context.after = "2024-01-01 00:00:00";
    context.before = "2024-01-31 23:59:59";
    return context;
}

// A path counts as an existing folder only when it equals one of the given strings exactly.
DirectoryTest directories(std::vector<std::string> existing) {
    return [existing](const std::string& path) {
        return std::find(existing.begin(), existing.end(), path) != existing.end();
    };
}

TEST(OutputPaths, TemplatesExpandTokensSafely) {
    NamingContext context = general();
    context.parentName = "Text/Channels";
    sw::testing::expectCaseFile(
        "export/paths/cases/path-templates.txt",
        [&context](const std::string& pathTemplate) { return formatPath(pathTemplate, context); });
    // %d expands to today's local date, so it is compared with formatLocalDate rather than kept in
    // a case file.
    EXPECT_EQ(formatPath("%d", context), formatLocalDate());
}

TEST(OutputPaths, DirectoryOrFileMode) {
    const NamingContext context = general();
    sw::testing::expectCaseFile("export/paths/cases/output-files.txt", [&context](const std::string& input) {
        std::vector<std::string> lines;
        std::istringstream text(input);
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        // A case's first line is the template and the remaining lines the folders that exist; an
        // empty case gives an empty template and no folders, and the ternary keeps begin() + 1
        // from passing end() then.
        const std::string pathTemplate = lines.empty() ? "" : lines.front();
        const std::vector<std::string> existing(lines.begin() + (lines.empty() ? 0 : 1), lines.end());
        const ResolvedOutput resolved =
            resolveOutputFile(pathTemplate, "html", context, directories(existing));
        // The answer is the resolved path, with the chosen mode on a second line.
        return resolved.path + "\n" + (resolved.isDirectory ? "a folder" : "one file");
    });
}

TEST(OutputPaths, MultiChannelCheck) {
    EXPECT_TRUE(validateOutputPath("out.html", 1).ok);
    // One channel may use a fixed file name, but two channels can't share it.
    EXPECT_EQ(validateOutputPath("out.html", 2).message, sw::messages::Message("paths.outputShared"));
    // A blank path is reported as missing, ahead of the sharing check.
    EXPECT_EQ(validateOutputPath("  ", 2).message, sw::messages::Message("paths.outputMissing"));
    // A trailing slash or backslash, a name without extension or the per-channel %C token are all
    // accepted for three channels.
    for (std::string_view accepted : {"out/", "out", "%C.html", "out\\"}) {
        EXPECT_TRUE(validateOutputPath(accepted, 3).ok) << accepted;
    }
}

TEST(OutputPaths, PartIndexGoesBeforeTheExtension) {
    // The part mark " [part N]" is taken from the second name and put before the first path's
    // extension.
    EXPECT_EQ(insertPartIndex("out/general.html", "x [part 2].html"), "out/general [part 2].html");
    // A second name without a part mark leaves the path as it is, and so does a path without an
    // extension.
    EXPECT_EQ(insertPartIndex("out/general.html", "x.html"), "out/general.html");
    EXPECT_EQ(insertPartIndex("out/general", "x [part 2].html"), "out/general");
    EXPECT_EQ(partFileName("My Guild - general [1] (2024-01-01 to 2024-02-01).txt", 3),
              "My Guild - general [1] (2024-01-01 to 2024-02-01) [part 3].txt");
}

TEST(OutputPaths, PathArithmeticOnBothPlatforms) {
    // Inside the base the result uses backslashes on Win32.
    EXPECT_EQ(getRelativePath("C:/exports", "C:/exports/a_Files/x.png", Platform::Win32), "a_Files\\x.png");
    const std::string outside = getRelativePath("C:/exports", "D:/media/x.png", Platform::Win32);
    // Another drive can't be reached from the base, so the result climbs out of both base
    // components (C: and exports) and then names the drive, which isOutsideBase reports as
    // outside.
    EXPECT_EQ(outside, "..\\..\\D:\\media\\x.png");
    EXPECT_TRUE(isOutsideBase(outside, Platform::Win32));
    // Single dots and doubled slashes are dropped before comparing, and the base itself gives the
    // empty string.
    EXPECT_EQ(getRelativePath("/a/b", "/a/b/./c//d.png", Platform::Linux), "c/d.png");
    EXPECT_EQ(getRelativePath("/a/b", "/a/b", Platform::Linux), "");
    // Only a whole ".." component counts as outside; "..x" is an ordinary name.
    EXPECT_FALSE(isOutsideBase("..x/y", Platform::Linux));

    for (std::string_view path : {"\\\\server\\share", "//server/share", "C:\\x", "c:/x", "\\x", "/x"}) {
        EXPECT_TRUE(isPathFullyQualified(path, Platform::Win32)) << path;
    }
    // A drive letter without a separator is drive-relative, and a drive letter means nothing on
    // Linux.
    EXPECT_FALSE(isPathFullyQualified("C:x", Platform::Win32));
    EXPECT_FALSE(isPathFullyQualified("C:\\x", Platform::Linux));
    EXPECT_TRUE(isPathFullyQualified("/x", Platform::Darwin));

    EXPECT_EQ(getDirectoryName("/x"), "/");
    EXPECT_EQ(getDirectoryName("x"), "");
    EXPECT_EQ(browseStartDir("D:\\exports\\chat.html"), "D:\\exports");
    // A trailing separator means the path already names the folder.
    EXPECT_EQ(browseStartDir("D:\\exports\\"), "D:\\exports");
    // Surrounding spaces and doubled or trailing slashes are removed, but the root stays "/".
    EXPECT_EQ(normalizePickedPath("  /out//  "), "/out");
    EXPECT_EQ(normalizePickedPath("/"), "/");
}

TEST(FileNames, EscapingAndTheJobsOwnName) {
    // Each forbidden character and the control byte become "_", and the trailing dots and spaces
    // are dropped.
    EXPECT_EQ(escapeFileName("a/b\\c:d*e?f\"g<h>i|j\x01k. . "), "a_b_c_d_e_f_g_h_i_j_k");
    EXPECT_EQ(escapeFileName(""), "");

    TimeZoneGuard zone("UTC0");
    // Fields in order: guild, category, channel, channel id, extension, after, before.
    JobFileNameParts parts{
        "My Guild", "Text Channels", "general", "123", "html", "2024/01/01 00:00:00", "2024/02/01 00:00:00"};
    EXPECT_EQ(getOutputFileName(parts),
              "My Guild - Text Channels - general [123] (2024-01-01 to 2024-02-01).html");
    parts = {std::nullopt, std::nullopt, "", "9", "csv", "", "2024/02/01 00:00:00"};
    // No guild gives "Direct Messages", an empty channel gives "UnknownChannel", and with only a
    // before date the range reads "(before ...)".
    EXPECT_EQ(getOutputFileName(parts), "Direct Messages - UnknownChannel [9] (before 2024-02-01).csv");
    parts = {"a:b", std::nullopt, "c?", "9", "txt", "", ""};
    // Without either date no range is added at all.
    EXPECT_EQ(getOutputFileName(parts), "a_b - c_ [9].txt");
    // A NUL would end the name where the file system reads it; ESC would reach terminals.
    parts = {std::string(".scrollwise-state.json\0", 23), std::nullopt, "a\x1b[2Jb", "9", "txt", "", ""};
    // The 23-byte string keeps its NUL, which is escaped like the ESC byte; the rest of that
    // escape sequence stays as plain text.
    EXPECT_EQ(getOutputFileName(parts), ".scrollwise-state.json_ - a_[2Jb [9].txt");

    for (const std::string_view reserved : {".scrollwise-state.json", ".scrollwise-state.json.damaged-1",
                                            ".scrollwise-0123abcdp2.tmp", "x.html_Files"}) {
        // The state file, its damaged copies, temporary files and names ending in _Files are
        // reserved, while similar names without the leading dot or with _Files elsewhere are not.
        EXPECT_TRUE(isReservedFileName(reserved)) << reserved;
    }
    EXPECT_FALSE(isReservedFileName("scrollwise-state.json"));
    EXPECT_FALSE(isReservedFileName("x_Files.html"));
}

TEST(FileNames, LongNamesAreShortenedButKeepIdDatesAndExtension) {
    TimeZoneGuard zone("UTC0");
    std::string longName;
    // 120 × 2 = 240 bytes per name; the channel part gets 482, so the unshortened file name is far
    // over the limit.
    for (int i = 0; i < 120; ++i) {
        longName += "é";  // two bytes each
    }
    const JobFileNameParts parts{
        longName, std::nullopt,          longName + ", " + longName, "123456789012345678",
        "txt",    "2024/01/01 00:00:00", "2024/02/01 00:00:00"};
    // PART_MARK_RESERVE keeps room within FILE_NAME_MAX_BYTES for a " [part N]" added later.
    const std::string name = getOutputFileName(parts, PART_MARK_RESERVE);
    EXPECT_LE(name.size() + PART_MARK_RESERVE, FILE_NAME_MAX_BYTES);
    EXPECT_TRUE(name.ends_with(" [123456789012345678] (2024-01-01 to 2024-02-01).txt")) << name;
    EXPECT_TRUE(name.starts_with("éé"));
    // Cut at character boundaries only: still valid two-byte sequences throughout.
    const std::string names = name.substr(0, name.find(" ["));
    // Steps over the names two bytes at a time and skips separators, so a cut through an "é" shows
    // up as a mismatch.
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == ' ' || names[i] == '-' || names[i] == ',') {
            continue;
        }
        ASSERT_EQ(names.compare(i, 2, "é"), 0) << i;
        ++i;
    }

    NamingContext context = general();
    context.channelName = longName + longName;
    const std::string expanded = formatPath("out/%C [%c].txt", context);
    // Subtracting the four bytes of "out/" checks only the file name against the limit.
    EXPECT_LE(expanded.size() - 4, FILE_NAME_MAX_BYTES);
    EXPECT_TRUE(expanded.ends_with(" [42].txt"));
    EXPECT_LE(defaultOutputFileName(context, "txt").size(), FILE_NAME_MAX_BYTES);
}

TEST(PartitionLimits, SizesCountsAndNothing) {
    // A size limit leaves the message count unlimited, and a count limit leaves the size
    // unlimited.
    const auto bytes = [](std::uint64_t n) { return PartitionLimit{PartitionLimit::NO_LIMIT, n}; };
    const auto messages = [](std::uint64_t n) { return PartitionLimit{n, PartitionLimit::NO_LIMIT}; };
    struct Case {
        PartitionMode mode;
        std::string_view value;
        std::optional<PartitionLimit> expected;
    };
    // Units are decimal (10mb is 10,000,000 bytes, 500KB is 500,000), a comma serves as decimal
    // point (1,5 kb is 1500), and spaces and letter case are ignored. A bare number in size mode
    // counts messages. Zero, unknown units and 5tb are refused. Count mode cuts 2.7 to 2 and
    // refuses negatives and trailing text, and no mode gives no limit for any value.
    const Case cases[] = {
        {PartitionMode::Size, "10mb", bytes(10000000)}, {PartitionMode::Size, "1,5 kb", bytes(1500)},
        {PartitionMode::Size, "500KB", bytes(500000)},  {PartitionMode::Size, " 100b ", bytes(100)},
        {PartitionMode::Size, "10m", std::nullopt},     {PartitionMode::Size, "5tb", std::nullopt},
        {PartitionMode::Size, "2", messages(2)},        {PartitionMode::Size, "abc", std::nullopt},
        {PartitionMode::Size, "", std::nullopt},        {PartitionMode::Size, "0", std::nullopt},
        {PartitionMode::Size, "0kb", std::nullopt},     {PartitionMode::Count, "2.7", messages(2)},
        {PartitionMode::Count, "0", std::nullopt},      {PartitionMode::Count, "1x", std::nullopt},
        {PartitionMode::Count, "-3", std::nullopt},     {PartitionMode::None, "5", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(partitionLimitFrom(c.mode, c.value), c.expected)
            << static_cast<int>(c.mode) << " " << c.value;
    }
}

}  // namespace
}  // namespace sw::exporter
