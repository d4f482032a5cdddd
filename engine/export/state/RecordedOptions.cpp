#include "engine/export/state/RecordedOptions.h"

#include <unicode/timezone.h>

#include <memory>

namespace sw::exporter {

namespace {

// Local times in the documents depend on the computer's time zone.
std::string hostTimeZone() {
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString id;
    zone->getID(id);
    std::string utf8;
    id.toUTF8String(utf8);
    return utf8;
}

}  // namespace

boost::json::object recordedOptions(const ExportOptions& options, const std::string& partitionText) {
    return boost::json::object{
        {"format", options.format},
        {"messageFilter", options.messageFilter},
        {"formatMarkdown", options.formatMarkdown},
        {"locale", options.locale},
        {"utcNormalization", options.utcNormalization},
        {"timeZone", hostTimeZone()},
        {"reverseOrder", options.reverseOrder},
        {"partition", partitionText},
        {"downloadAssets", options.downloadAssets},
        {"assetsDirPath", options.downloadAssets ? options.assetsDirPath : std::string()}};
}

}  // namespace sw::exporter
