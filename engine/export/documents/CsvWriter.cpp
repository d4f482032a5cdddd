/*
 * Writes messages as CSV rows under a fixed header of author ID, author, date, content,
 * attachments and reactions. Every field is quoted. Mention resolvers are built from the export
 * context on the first message and reused for every later one. Nothing is written after the last
 * row.
 */
#include "engine/export/documents/CsvWriter.h"

#include <optional>

#include "engine/export/documents/PlainContent.h"
#include "engine/export/media/AssetLocalizer.h"
#include "engine/render/markdown/MentionResolvers.h"
#include "engine/render/message/IsoDateFormat.h"
#include "engine/render/message/ProcessUrl.h"

namespace sw::exporter {

namespace {

// Every field is quoted and every quote inside doubled, so no value can break its record.
void field(DocumentOutput& out, std::string_view value, bool last = false) {
    out << "\"";
    std::size_t start = 0;
    // Each quote is written and then doubled. For a"b the loop writes a" and an extra ", then b,
    // which yields "a""b".
    for (std::size_t quote = value.find('"'); quote != std::string_view::npos;
         quote = value.find('"', start)) {
        out << value.substr(start, quote + 1 - start) << "\"";
        start = quote + 1;
    }
    out << value.substr(start) << (last ? "\"\n" : "\",");
}

class CsvWriter final : public DocumentWriter {
  public:
    void preamble(const ExportContext&, DocumentOutput& out) override {
        out << "AuthorID,Author,Date,Content,Attachments,Reactions\n";
    }

    void message(const ExportContext& context, RenderState&, const model::Message& message,
                 DocumentOutput& out) override {
        // Built once, on the first message, from context.mentions.
        if (!mentionOptions_) {
            mentionOptions_ = render::buildMentionResolvers(context.mentions);
        }
        // A message without an author gets an empty ID field.
        field(out, message.author ? message.author->id : std::string());
        field(out, authorFullName(message, ""));
        field(out, render::formatRoundTripDate(message.timestamp, context.utcNormalization));
        field(out, plainMessageContent(message, context, *mentionOptions_));
        std::string list;
        for (const model::Attachment& attachment : message.attachments) {
            list += list.empty() ? "" : ",";
            // Attachment addresses are joined by commas inside one quoted field. Each address
            // shows the downloaded copy when one exists.
            list += assetUrl(message, render::processUrl(attachment.url).value_or(""));
        }
        field(out, list);
        list.clear();
        for (const model::Reaction& reaction : message.reactions) {
            list += list.empty() ? "" : ",";
            // A reaction without a count shows as "name (0)".
            list +=
                std::string(reactionName(reaction)) + " (" + std::to_string(reaction.count.value_or(0)) + ")";
        }
        field(out, list, true);
    }

    // CSV needs no closing text after its rows.
    void postamble(const ExportContext&, const RenderState&, std::uint64_t, DocumentOutput&) override {}

  private:
    std::optional<render::RenderOptions> mentionOptions_;
};

}  // namespace

std::unique_ptr<DocumentWriter> createCsvWriter() {
    return std::make_unique<CsvWriter>();
}

}  // namespace sw::exporter
