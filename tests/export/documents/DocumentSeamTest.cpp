#include <gtest/gtest.h>

#include "engine/export/documents/DocumentOutput.h"
#include "engine/export/documents/DocumentWriter.h"

namespace sw::exporter {
namespace {

TEST(DocumentOutput, CountsUtf16CodeUnitsOfWhatPassesThrough) {
    StringOutput out;
    out << "ab"                 // 2 units
        << "é"                  // 1 unit, 2 bytes
        << "中"                 // 1 unit, 3 bytes
        << "\xF0\x9F\x98\x80";  // U+1F600: a surrogate pair, 4 bytes
    EXPECT_EQ(out.utf16Units(), 6u);
    EXPECT_EQ(out.text(), "abé中\xF0\x9F\x98\x80");
}

TEST(DocumentOutput, CountsLongTextAtEveryAlignment) {
    // Long enough to be judged several bytes at a time, shifted so every kind of sequence also
    // straddles a word boundary.
    const std::string sample = "plain ascii é 中文 \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF end";
    const std::uint64_t sampleUnits = 26;
    for (std::size_t shift = 0; shift < 8; ++shift) {
        const std::string text = std::string(shift, 'x') + sample + sample + sample;
        EXPECT_EQ(DocumentOutput::countUtf16Units(text), shift + 3 * sampleUnits) << shift;
    }
}

TEST(DocumentFormats, NamesCodesAndExtensions) {
    struct Case {
        std::string_view name;
        int code;
        std::string_view extension;
    };
    for (const Case& c : {Case{"Text", 0, "txt"}, Case{"HTML (Dark)", 1, "html"},
                          Case{"HTML (Light)", 2, "html"}, Case{"CSV", 3, "csv"}, Case{"JSON", 4, "json"}}) {
        EXPECT_EQ(FORMAT_CODE(c.name), c.code) << c.name;
        EXPECT_EQ(FORMAT_EXT(c.name), c.extension) << c.name;
        ASSERT_NE(formatByCode(c.code), nullptr);
        EXPECT_EQ(formatByCode(c.code)->name, c.name);
    }
    EXPECT_EQ(FORMAT_CODE("PDF"), std::nullopt);
    EXPECT_EQ(formatByCode(5), nullptr);
}

}  // namespace
}  // namespace sw::exporter
