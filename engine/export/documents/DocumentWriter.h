#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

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

// The format table: display name (what the interface and the runner use), code (what the job and
// the writers switch on), file extension, content type, and the writer. A format whose writer is
// not built yet has no factory; exporting to it is refused before anything is written.
struct DocumentFormat {
    std::string_view name;
    int code;
    std::string_view extension;
    std::string_view contentType;
    DocumentWriterFactory create;
};

inline constexpr int FORMAT_TEXT = 0;
inline constexpr int FORMAT_HTML_DARK = 1;
inline constexpr int FORMAT_HTML_LIGHT = 2;
inline constexpr int FORMAT_CSV = 3;
inline constexpr int FORMAT_JSON = 4;

extern const std::array<DocumentFormat, 5> DOCUMENT_FORMATS;

// FORMAT_CODE and FORMAT_EXT of a format name ("Text", "HTML (Dark)", "HTML (Light)", "CSV",
// "JSON"); nothing for another name.
std::optional<int> FORMAT_CODE(std::string_view formatName);
std::optional<std::string_view> FORMAT_EXT(std::string_view formatName);

const DocumentFormat* formatByName(std::string_view formatName);
const DocumentFormat* formatByCode(int code);

bool isHtmlFormat(int code);

// The error text for a format whose writer is not available yet.
inline constexpr std::string_view FORMAT_NOT_AVAILABLE = "This export format is not available yet.";

}  // namespace sw::exporter
