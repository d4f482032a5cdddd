#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/export/ExportContext.h"
#include "engine/export/documents/DocumentWriter.h"
#include "engine/model/Message.h"

namespace sw::exporter {

// A document fixture: a hand-made export (channel, guild, roles, members, options) and its
// messages in Discord's own JSON shapes. See fixtures/README.md for the file format.
struct DocumentFixture {
    ExportContext context;
    std::vector<model::Message> messages;
    std::size_t messagesPerPart = 0;  // 0: one part
    std::string timeZone = "UTC";     // the computer's zone while rendering
    bool lightTheme = false;          // also rendered (and screenshot) in the light theme
};

DocumentFixture loadDocumentFixture(const std::filesystem::path& file);

// Renders the fixture with `writer` part by part as the export job does; one text per part.
std::vector<std::string> renderParts(const DocumentFixture& fixture, DocumentWriter& writer);

}  // namespace sw::exporter
