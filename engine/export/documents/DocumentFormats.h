#pragma once

#include <array>
#include <string_view>

#include "engine/export/documents/DocumentWriter.h"
#include "engine/export/documents/MessageStore.h"

namespace sw::exporter {

// The formats an export can write. The numbers are the formats' codes in the page and the output
// folder's state; they never change.
enum class FormatId { Text = 0, HtmlDark = 1, HtmlLight = 2, Csv = 3, Json = 4, Archive = 5 };

// What the job reads from Discord beside the messages because a format shows it.
struct FormatReads {
    // Who mentions name is read for every format, but a plain document shows mentions as written
    // unless markdown is rendered.
    bool mentionsOnlyWithMarkdown = false;
    bool members = false;        // each author's guild member
    bool reactionUsers = false;  // who reacted with what
    bool invites = false;        // the guilds that invite links lead to
};

// One row of the format table: everything the engine and its front ends know of a format.
struct DocumentFormat {
    FormatId id;
    std::string_view label;      // the page, the options record and the output folder's state
    std::string_view word;       // the command line (-f)
    std::string_view extension;  // without the dot
    // The writer of each document; null for a format kept in a store (openStore).
    DocumentWriterFactory create;
    FormatReads reads;
    // The document links downloaded media as URLs (a web page), not as file paths.
    bool mediaAsUrls = false;
    // For a format kept in one store per output rather than in documents: opens the store's file.
    MessageStoreOpener openStore = nullptr;
};

// In the order the interface and `scrollwise-cli formats` list them.
extern const std::array<DocumentFormat, 6> DOCUMENT_FORMATS;

const DocumentFormat& documentFormat(FormatId id);
// Nothing for a label or word that is not in the table.
const DocumentFormat* formatByLabel(std::string_view label);
const DocumentFormat* formatByWord(std::string_view word);

}  // namespace sw::exporter
