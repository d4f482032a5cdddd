/*
 * Tests the export state document through a serialize-and-parse round trip. A record of an
 * unfinished partitioned text export must come back unchanged. A record that names files outside
 * its folder, a temporary file not of the program or parts in an impossible order must make the
 * whole state unreadable. Parsing also tells a state of a newer version apart from an unreadable
 * one.
 */
#include <gtest/gtest.h>

#include "engine/export/state/ExportState.h"

namespace sw::exporter {
namespace {

// nextPart 4 against published 2 leaves two parts waiting, which is what makes a finished flag
// contradictory in the cases below.
OutputRecord unfinishedRecord() {
    OutputRecord record;
    record.channelId = "301";
    record.channelName = "general";
    record.format = "Text";
    record.options = {{"partition", "100"}};
    record.after = "2024/01/01 00:00:00";
    record.before = "2024/01/02 00:00:00";
    record.baseName = "general.txt";
    record.published = 2;
    record.nextPart = 4;
    record.lastMessageId = "1191169165885440000";
    record.resumeAfter = "1191169417543680000";
    record.staging = ".scrollwise-abc123.tmp";
    return record;
}

TEST(ExportState, ReadsWhatItWrites) {
    StateDocument document;
    document.put(unfinishedRecord());
    const StateReadResult read = parseExportState(serializeExportState(document));
    ASSERT_EQ(read.status, StateStatus::Ok) << read.problem;
    ASSERT_EQ(read.document.outputs.size(), 1u);
    const OutputRecord& record = read.document.outputs.front();
    // Serializing the parsed document must give the identical text, so no field is lost on the
    // way.
    EXPECT_EQ(serializeExportState(read.document), serializeExportState(document));
    EXPECT_EQ(record.partName(1), "general [part 1].txt");
    // A pending name depends only on the record and the part index, and differs between parts.
    EXPECT_EQ(record.pendingPartName(3), unfinishedRecord().pendingPartName(3));
    EXPECT_NE(record.pendingPartName(3), record.pendingPartName(2));
}

// A run renames and deletes the files its state names, so a state naming anything but its own
// files in its own folder is not read at all.
TEST(ExportState, RefusesNamesOutsideItsFolderAndPartsOutOfOrder) {
    struct Case {
        const char* name;
        // Spoils one field of an otherwise valid record, so the expected problem names that field.
        void (*spoil)(OutputRecord&);
        const char* problem;
    };
    // published 5 passes nextPart 4, and "1e18" is not a string of digits.
    const Case cases[] = {
        {"staging elsewhere", [](OutputRecord& r) { r.staging = "../.scrollwise-abc.tmp"; },
         "staging is not a temporary file of Scrollwise"},
        {"staging a document", [](OutputRecord& r) { r.staging = "general.txt"; },
         "staging is not a temporary file of Scrollwise"},
        {"document elsewhere", [](OutputRecord& r) { r.baseName = "/etc/passwd"; },
         "baseName is not a file name of this folder"},
        {"fixed name elsewhere", [](OutputRecord& r) { r.target = "..\\general.txt"; },
         "target is not a file name of this folder"},
        {"parts out of order", [](OutputRecord& r) { r.published = 5; }, "has parts out of order"},
        {"finished with parts waiting", [](OutputRecord& r) { r.finished = true; },
         "is finished with parts still waiting"},
        {"message id", [](OutputRecord& r) { r.resumeAfter = "1e18"; }, "resumeAfter is not a message id"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputRecord record = unfinishedRecord();
        c.spoil(record);
        StateDocument document;
        document.put(record);
        const StateReadResult read = parseExportState(serializeExportState(document));
        EXPECT_EQ(read.status, StateStatus::Unreadable);
        EXPECT_NE(read.problem.find(c.problem), std::string::npos) << read.problem;
        // A rejected record leaves no outputs at all, not a partial list.
        EXPECT_TRUE(read.document.outputs.empty());
    }
    // The version is checked first: 2 is reported as newer even though outputs is not a list,
    // while a version written as a string is unreadable.
    EXPECT_EQ(parseExportState(R"({"version": 2, "outputs": "anything"})").status, StateStatus::Newer);
    EXPECT_EQ(parseExportState(R"({"version": "1", "outputs": []})").status, StateStatus::Unreadable);
}

}  // namespace
}  // namespace sw::exporter
