/*
 * Holds the table of export formats and three lookups into it: by id, by the label used in the
 * page and the output folder's state, and by the command-line word. Each row ties a format to its
 * writer factory, or for the archive to a store opener, to what the job must read from Discord for
 * it, and to whether media are linked as URLs. Every lookup scans the six rows in order and takes
 * the first match.
 */
#include "engine/export/documents/DocumentFormats.h"

#include "engine/export/documents/archive/ArchiveWriter.h"
#include "engine/export/documents/csv/CsvWriter.h"
#include "engine/export/documents/html/HtmlDocument.h"
#include "engine/export/documents/json/JsonDocument.h"
#include "engine/export/documents/text/TextWriter.h"

namespace sw::exporter {

namespace {

// Text and CSV read no members, reactions or invites, and need mentions only when markdown is
// rendered.
constexpr FormatReads PLAIN_READS{.mentionsOnlyWithMarkdown = true};
// The page heads each message with the author's server nickname, as JSON names them.
constexpr FormatReads HTML_READS{.members = true, .invites = true};
// JSON reads each author's member and who reacted, but no invites.
constexpr FormatReads JSON_READS{.members = true, .reactionUsers = true};
// The archive reads what any document shows, so that every format can be rendered from it.
constexpr FormatReads ARCHIVE_READS{.members = true, .reactionUsers = true, .invites = true};

}  // namespace

// Each FormatId appears in one row, so a lookup by id finds at most one. Only the archive row
// leaves create null and sets openStore.
const std::array<DocumentFormat, 6> DOCUMENT_FORMATS = {{
    {FormatId::Text, "Text", "txt", "txt", createTextWriter, PLAIN_READS, false},
    {FormatId::HtmlDark, "HTML (Dark)", "html-dark", "html", createHtmlDarkDocument, HTML_READS, true},
    {FormatId::HtmlLight, "HTML (Light)", "html-light", "html", createHtmlLightDocument, HTML_READS, true},
    {FormatId::Csv, "CSV", "csv", "csv", createCsvWriter, PLAIN_READS, false},
    {FormatId::Json, "JSON", "json", "json", createJsonDocument, JSON_READS, false},
    {FormatId::Archive, "Archive", "archive", "sqlite", nullptr, ARCHIVE_READS, false, openArchiveFile},
}};

// An id that matches no row falls back to the first row, Text, rather than failing.
const DocumentFormat& documentFormat(FormatId id) {
    for (const DocumentFormat& format : DOCUMENT_FORMATS) {
        if (format.id == id) {
            return format;
        }
    }
    return DOCUMENT_FORMATS.front();
}

// The comparison is exact and case-sensitive, so "html (dark)" finds nothing.
const DocumentFormat* formatByLabel(std::string_view label) {
    for (const DocumentFormat& format : DOCUMENT_FORMATS) {
        if (format.label == label) {
            return &format;
        }
    }
    return nullptr;
}

const DocumentFormat* formatByWord(std::string_view word) {
    for (const DocumentFormat& format : DOCUMENT_FORMATS) {
        if (format.word == word) {
            return &format;
        }
    }
    return nullptr;
}

}  // namespace sw::exporter
