#pragma once

#include <cstdint>
#include <memory>

#include "engine/export/ExportContext.h"
#include "engine/export/documents/DocumentOutput.h"
#include "engine/model/Message.h"

namespace sw::exporter {

// One document format. A part is written as preamble, then message for each message in export
// order, then postamble, with a fresh RenderState per part. Writers never fail on data: missing
// values fall back to fixed texts. One writer serves one job (one channel, possibly many parts)
// on one thread; it may keep caches for the job but everything per part lives in the RenderState.
class DocumentWriter {
  public:
    virtual ~DocumentWriter() = default;

    virtual void preamble(const ExportContext& context, DocumentOutput& out) = 0;
    virtual void message(const ExportContext& context, RenderState& state, const model::Message& message,
                         DocumentOutput& out) = 0;
    // messageCount counts the messages of this part only.
    virtual void postamble(const ExportContext& context, const RenderState& state, std::uint64_t messageCount,
                           DocumentOutput& out) = 0;
};

using DocumentWriterFactory = std::unique_ptr<DocumentWriter> (*)();

}  // namespace sw::exporter
