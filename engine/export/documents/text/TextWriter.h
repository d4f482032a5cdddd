#pragma once

#include <memory>

#include "engine/export/documents/DocumentWriter.h"

namespace sw::exporter {

// The plain-text transcript ("Text", code 0): a framed header, each message as a time and author
// line, its text and its attachments, embeds, stickers and reactions, and a framed count.
std::unique_ptr<DocumentWriter> createTextWriter();

}  // namespace sw::exporter
