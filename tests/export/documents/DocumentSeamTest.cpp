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
