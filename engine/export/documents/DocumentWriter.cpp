/*
 * Keeps a table of five document formats, each with a name, an integer code, an extension, a MIME
 * type and a writer factory. Lookups by name or by code return null when nothing matches. Thin
 * wrappers give a name's code or extension as an optional.
 */
#include "engine/export/documents/DocumentWriter.h"

#include "engine/export/documents/CsvWriter.h"
#include "engine/export/documents/TextWriter.h"
#include "engine/export/documents/html/HtmlDocument.h"
#include "engine/export/documents/json/JsonDocument.h"

namespace sw::exporter {

// Both HTML rows share the extension "html" and the type "text/html", and differ only in code and
// factory.
const std::array<DocumentFormat, 5> DOCUMENT_FORMATS = {{
    {"Text", FORMAT_TEXT, "txt", "text/plain", createTextWriter},
    {"HTML (Dark)", FORMAT_HTML_DARK, "html", "text/html", createHtmlDarkDocument},
    {"HTML (Light)", FORMAT_HTML_LIGHT, "html", "text/html", createHtmlLightDocument},
    {"CSV", FORMAT_CSV, "csv", "text/csv", createCsvWriter},
    {"JSON", FORMAT_JSON, "json", "application/json", createJsonDocument},
}};

const DocumentFormat* formatByName(std::string_view formatName) {
    for (const DocumentFormat& format : DOCUMENT_FORMATS) {
        if (format.name == formatName) {
            return &format;
        }
    }
    return nullptr;
}

const DocumentFormat* formatByCode(int code) {
    for (const DocumentFormat& format : DOCUMENT_FORMATS) {
        if (format.code == code) {
            return &format;
        }
    }
    return nullptr;
}

// An unknown name yields nothing rather than a code, so a caller can tell it apart from every
// valid code.
std::optional<int> FORMAT_CODE(std::string_view formatName) {
    const DocumentFormat* format = formatByName(formatName);
    return format != nullptr ? std::optional<int>(format->code) : std::nullopt;
}

std::optional<std::string_view> FORMAT_EXT(std::string_view formatName) {
    const DocumentFormat* format = formatByName(formatName);
    return format != nullptr ? std::optional<std::string_view>(format->extension) : std::nullopt;
}

// Compares the two HTML codes directly, without the table.
bool isHtmlFormat(int code) {
    return code == FORMAT_HTML_DARK || code == FORMAT_HTML_LIGHT;
}

}  // namespace sw::exporter
