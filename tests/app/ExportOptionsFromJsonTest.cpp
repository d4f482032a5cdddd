/*
 * Checks exportOptionsFromJson, which turns the page's option object of texts into ExportOptions.
 * It covers the mapping of each field, the defaults for an empty object and the fallbacks for
 * unknown or wrongly typed values. It also checks that a formats array replaces format, and that
 * any unrecognised format label makes the result carry an error entry.
 */
#include <gtest/gtest.h>

#include "app/commands/ExportOptionsFromJson.h"
#include "support/WrittenTexts.h"

namespace sw::app {
namespace {

namespace json = boost::json;
using exporter::FormatId;
using exporter::PartitionMode;

// The page's texts, read once into values: what each field becomes, and what a missing or unknown
// text falls back to.
TEST(ExportOptionsFromJson, ReadsThePagesTextsIntoValues) {
    // Every value comes in as text or a boolean, as the page sends it.
    const BridgeExportOptions read =
        exportOptionsFromJson(json::object{{"tokenType", "bot"},
                                           {"format", "JSON"},
                                           {"partitionMode", "count"},
                                           {"partitionValue", "100"},
                                           {"rateLimit", "Burst"},
                                           {"threadInclusionMode", "All"},
                                           {"parallelLimit", "3.9"},
                                           {"csvForSpreadsheets", true},
                                           {"fromArchive", "exports/archive.sqlite"}});
    ASSERT_FALSE(read.error);
    const exporter::ExportOptions& o = read.options;
    EXPECT_EQ(o.tokenKind, discord::TokenKind::Bot);
    EXPECT_EQ(o.formats, std::vector<FormatId>{FormatId::Json});
    EXPECT_EQ(o.partitionMode, PartitionMode::Count);
    EXPECT_EQ(o.partitionValue, "100");
    EXPECT_EQ(o.rateLimit, discord::RateLimitPreference::Burst);
    EXPECT_EQ(o.threadInclusion, discord::ThreadInclusion::All);
    // The text "3.9" becomes 3, because the fraction is dropped.
    EXPECT_EQ(o.parallelLimit, 3);
    EXPECT_TRUE(o.csvForSpreadsheets);
    EXPECT_EQ(o.fromArchive, std::filesystem::path("exports/archive.sqlite"));

    // An empty object gives user tokens, Text format, no partitioning, Optimal rate limit, no
    // threads, four parallel channels and no archive.
    const exporter::ExportOptions defaults = exportOptionsFromJson(json::object{}).options;
    EXPECT_EQ(defaults.tokenKind, discord::TokenKind::User);
    EXPECT_EQ(defaults.formats, std::vector<FormatId>{FormatId::Text});
    EXPECT_EQ(defaults.partitionMode, PartitionMode::None);
    EXPECT_EQ(defaults.rateLimit, discord::RateLimitPreference::Optimal);
    EXPECT_EQ(defaults.threadInclusion, discord::ThreadInclusion::None);
    EXPECT_EQ(defaults.parallelLimit, 4);
    EXPECT_FALSE(defaults.csvForSpreadsheets);
    EXPECT_TRUE(defaults.fromArchive.empty());  // from Discord

    // Labels are matched exactly as written, so "Bot" and "all" fall back to their defaults, and
    // values of the wrong type are not coerced.
    const exporter::ExportOptions unknown = exportOptionsFromJson(json::object{{"tokenType", "Bot"},
                                                                               {"partitionMode", "pages"},
                                                                               {"rateLimit", "fast"},
                                                                               {"threadInclusionMode", "all"},
                                                                               {"parallelLimit", true},
                                                                               {"csvForSpreadsheets", "yes"}})
                                                .options;
    EXPECT_EQ(unknown.tokenKind, discord::TokenKind::User);
    EXPECT_EQ(unknown.partitionMode, PartitionMode::Size);  // any other mode reads a size
    EXPECT_EQ(unknown.rateLimit, discord::RateLimitPreference::Optimal);
    EXPECT_EQ(unknown.threadInclusion, discord::ThreadInclusion::None);
    // A boolean parallelLimit reads as 1, unlike the default of 4 for an absent key.
    EXPECT_EQ(unknown.parallelLimit, 1);
    EXPECT_FALSE(unknown.csvForSpreadsheets);
}

TEST(ExportOptionsFromJson, SeveralFormatsWinOverOneAndAnUnknownLabelIsRefused) {
    // With formats present, format is ignored, and the non-string 7 is skipped rather than
    // refused.
    const BridgeExportOptions several = exportOptionsFromJson(
        json::object{{"format", "Text"}, {"formats", json::array{"CSV", 7, "HTML (Light)"}}});
    ASSERT_FALSE(several.error);
    EXPECT_EQ(several.options.formats, (std::vector<FormatId>{FormatId::Csv, FormatId::HtmlLight}));

    // An unknown label refuses the whole option set, whether it comes alone, inside formats, or as
    // a differently spelled form of a known label.
    for (const json::object& options :
         {json::object{{"format", "PDF"}},
          json::object{{"format", "Text"}, {"formats", json::array{"CSV", "PDF"}}},
          json::object{{"format", "html-dark"}}}) {
        const BridgeExportOptions refused = exportOptionsFromJson(options);
        ASSERT_TRUE(refused.error) << json::serialize(options);
        EXPECT_EQ(refused.error->id, "runner.unknownFormat") << *refused.error;
    }
    // writtenText renders the error entry into the page's written text with the label filled in.
    EXPECT_EQ(writtenText(exportOptionsFromJson(json::object{{"format", "PDF"}}).error),
              "未知的导出格式：PDF");
}

}  // namespace
}  // namespace sw::app
