#pragma once

#include <memory>
#include <string>

#include "engine/export/documents/DocumentWriter.h"
#include "engine/export/documents/html/HtmlTheme.h"

namespace sw::exporter {

// The HTML document: a self-contained page that looks like the Discord client (header with the
// guild icon, names, topic and date range; the chat log; a footer with count and time zone).
class HtmlDocument : public DocumentWriter {
  public:
    explicit HtmlDocument(HtmlTheme theme) : theme_(theme) {}

    void preamble(const ExportContext& context, DocumentOutput& out) override;
    void message(const ExportContext& context, RenderState& state, const model::Message& message,
                 DocumentOutput& out) override;
    // Closes the chat log and the page. The job closes the part's open message group first.
    void postamble(const ExportContext& context, const RenderState& state, std::uint64_t messageCount,
                   DocumentOutput& out) override;

  private:
    HtmlTheme theme_;
    std::string styleSheet_;  // built once per job
    std::string buffer_;      // reused from message to message
};

// The format table's factories.
std::unique_ptr<DocumentWriter> createHtmlDarkDocument();
std::unique_ptr<DocumentWriter> createHtmlLightDocument();

}  // namespace sw::exporter
