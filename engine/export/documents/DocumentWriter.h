#pragma once

#include <cstdint>
#include <memory>

#include "engine/export/ExportContext.h"
#include "engine/export/documents/DocumentOutput.h"
#include "engine/model/Message.h"

namespace sw::exporter {

// One document format. A part is written as preamble, then message for each message in export
// order, then postamble; the parts of a document are written one after the other. Writers never
// fail on data: missing values fall back to fixed texts. One writer serves one job (one channel,
// possibly many parts) on one thread. What a writer remembers from one message to the next (the
// open HTML message group, the comma between JSON messages) is its own and starts afresh with
// each preamble; the postamble closes whatever the part left open.
class DocumentWriter {
  public:
    virtual ~DocumentWriter() = default;

    virtual void preamble(const ExportContext& context, DocumentOutput& out) = 0;
    virtual void message(const ExportContext& context, const model::Message& message,
                         DocumentOutput& out) = 0;
    // messageCount counts the messages of this part only.
    virtual void postamble(const ExportContext& context, std::uint64_t messageCount, DocumentOutput& out) = 0;
};

using DocumentWriterFactory = std::unique_ptr<DocumentWriter> (*)();

}  // namespace sw::exporter
