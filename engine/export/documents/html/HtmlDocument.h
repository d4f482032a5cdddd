#pragma once

#include <cstdint>
#include <memory>
#include <optional>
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
    void message(const ExportContext& context, const model::Message& message, DocumentOutput& out) override;
    // Closes the part's open message group, the chat log and the page.
    void postamble(const ExportContext& context, std::uint64_t messageCount, DocumentOutput& out) override;

  private:
    // The message before, which decides whether the next one joins its group.
    struct GroupState {
        std::optional<std::string> lastAuthorId;
        std::int64_t lastTimestamp = 0;  // milliseconds since 1970
        bool lastIsSystem = false;
        std::string lastAuthorFullName;
        bool groupOpen = false;  // a message group of this part is open
    };

    bool startsGroup(const model::Message& message);

    HtmlTheme theme_;
    GroupState group_;        // of the part being written
    std::string styleSheet_;  // built once per job
    std::string buffer_;      // reused from message to message
};

// The format table's factories.
std::unique_ptr<DocumentWriter> createHtmlDarkDocument();
std::unique_ptr<DocumentWriter> createHtmlLightDocument();

}  // namespace sw::exporter
