#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "engine/export/documents/DocumentWriter.h"

namespace sw::exporter {

// The JSON document: guild, channel, date range and export time, the messages, and their count,
// written as one valid JSON text per part while the messages stream through.
class JsonDocument : public DocumentWriter {
  public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // `now` gives the export time of each part (tests fix it).
    explicit JsonDocument(Clock now = std::chrono::system_clock::now) : now_(std::move(now)) {}

    void preamble(const ExportContext& context, DocumentOutput& out) override;
    void message(const ExportContext& context, const model::Message& message, DocumentOutput& out) override;
    void postamble(const ExportContext& context, std::uint64_t messageCount, DocumentOutput& out) override;

  private:
    Clock now_;
    bool firstMessage_ = true;  // of the part being written: no comma before it
    std::string buffer_;        // reused from message to message
};

// The format table's factory.
std::unique_ptr<DocumentWriter> createJsonDocument();

}  // namespace sw::exporter
