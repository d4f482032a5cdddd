/*
 * Builds the JSON object that records which options shape an output's bytes. The host's time zone
 * is included as well, so exports from machines in different zones record different values.
 */
#include "engine/export/state/RecordedOptions.h"

#include "engine/render/markdown/TimestampFormat.h"

namespace sw::exporter {

boost::json::object recordedOptions(const DocumentFormat& format, const ExportOptions& options,
                                    const std::string& partitionText) {
    boost::json::object recorded{
        {"format", format.label},
        {"messageFilter", options.messageFilter},
        {"formatMarkdown", options.formatMarkdown},
        {"locale", options.locale},
        {"utcNormalization", options.utcNormalization},
        {"timeZone", render::hostZone()},
        {"reverseOrder", options.reverseOrder},
        {"partition", partitionText},
        {"downloadAssets", options.downloadAssets},
        {"assetsDirPath", options.downloadAssets ? options.assetsDirPath : std::string()}};
    // Written only when set, so folders exported before the option existed still match.
    if (format.id == FormatId::Csv && options.csvForSpreadsheets) {
        recorded["csvForSpreadsheets"] = true;
    }
    return recorded;
}

}  // namespace sw::exporter
