/*
 * Unit tests for two things: the UTF-16 code-unit counting of document output, and the table of
 * document formats with its lookups by id, label and word. The counting is checked both through
 * StringOutput as text streams in and through the static countUtf16Units at shifted alignments.
 * The format test walks the table against a fixed list of expected entries.
 */
#include <gtest/gtest.h>

#include "engine/export/documents/DocumentFormats.h"
#include "engine/export/documents/DocumentOutput.h"

namespace sw::exporter {
namespace {

TEST(DocumentOutput, CountsUtf16CodeUnitsOfWhatPassesThrough) {
    StringOutput out;
    out << "ab"                 // 2 units
        << "é"                  // 1 unit, 2 bytes
        << "中"                 // 1 unit, 3 bytes
        << "\xF0\x9F\x98\x80";  // U+1F600: a surrogate pair, 4 bytes
    // 2 + 1 + 1 + 2 = 6. Byte length does not matter; only a 4-byte sequence counts as two units.
    EXPECT_EQ(out.utf16Units(), 6u);
    EXPECT_EQ(out.text(), "abé中\xF0\x9F\x98\x80");
}

TEST(DocumentOutput, CountsLongTextAtEveryAlignment) {
    // Long enough to be judged several bytes at a time, shifted so every kind of sequence also
    // straddles a word boundary.
    const std::string sample = "plain ascii é 中文 \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF end";
    // 19 ASCII characters, é, and the two CJK characters count one unit each, making 22; the two
    // 4-byte sequences add 2 each, giving 26.
    const std::uint64_t sampleUnits = 26;
    // Each leading 'x' adds one unit, so shift 3 expects 3 + 78 = 81.
    for (std::size_t shift = 0; shift < 8; ++shift) {
        const std::string text = std::string(shift, 'x') + sample + sample + sample;
        EXPECT_EQ(DocumentOutput::countUtf16Units(text), shift + 3 * sampleUnits) << shift;
    }
}

TEST(DocumentFormats, IdsLabelsWordsAndExtensions) {
    struct Case {
        FormatId id;
        int number;
        std::string_view label, word, extension;
    };
    const Case cases[] = {{FormatId::Text, 0, "Text", "txt", "txt"},
                          {FormatId::HtmlDark, 1, "HTML (Dark)", "html-dark", "html"},
                          {FormatId::HtmlLight, 2, "HTML (Light)", "html-light", "html"},
                          {FormatId::Csv, 3, "CSV", "csv", "csv"},
                          {FormatId::Json, 4, "JSON", "json", "json"},
                          {FormatId::Archive, 5, "Archive", "archive", "sqlite"}};
    // Entry i is compared with case i, so the table must list the formats in the order of their
    // enum numbers.
    ASSERT_EQ(DOCUMENT_FORMATS.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const DocumentFormat& format = DOCUMENT_FORMATS[i];
        EXPECT_EQ(format.id, c.id) << c.label;
        EXPECT_EQ(static_cast<int>(format.id), c.number) << c.label;
        EXPECT_EQ(format.label, c.label);
        EXPECT_EQ(format.word, c.word);
        EXPECT_EQ(format.extension, c.extension);
        // Compares addresses: documentFormat must return the table entry itself, not an equal
        // copy.
        EXPECT_EQ(&documentFormat(c.id), &format);
        EXPECT_EQ(formatByLabel(c.label), &format);
        EXPECT_EQ(formatByWord(c.word), &format);
    }
    EXPECT_EQ(formatByLabel("PDF"), nullptr);
    // Lookups are exact per field; the word for Text is "txt".
    EXPECT_EQ(formatByWord("Text"), nullptr);  // labels are not words
}

}  // namespace
}  // namespace sw::exporter
