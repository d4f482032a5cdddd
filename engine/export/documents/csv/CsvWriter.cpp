#include "engine/export/documents/csv/CsvWriter.h"

#include <optional>

#include "engine/export/documents/PlainContent.h"
#include "engine/export/media/AssetLocalizer.h"
#include "engine/render/markdown/MentionResolvers.h"
#include "engine/render/message/IsoDateFormat.h"
#include "engine/render/message/ProcessUrl.h"

namespace sw::exporter {

namespace {

bool startsLikeAFormula(std::string_view value) {
    return !value.empty() && std::string_view("=+-@\t\r").find(value.front()) != std::string_view::npos;
}

// Every field is quoted and every quote inside doubled, so no value can break its record.
void quoted(DocumentOutput& out, std::string_view value, bool forSpreadsheets, bool last) {
    out << (forSpreadsheets && startsLikeAFormula(value) ? "\"'" : "\"");
    std::size_t start = 0;
    for (std::size_t quote = value.find('"'); quote != std::string_view::npos;
         quote = value.find('"', start)) {
        out << value.substr(start, quote + 1 - start) << "\"";
        start = quote + 1;
    }
    out << value.substr(start) << (last ? "\"\n" : "\",");
}

// Appends one entry to a list cell. The list is itself a line of CSV: an entry that holds a comma
// or a line break (a path under a server named "Tom, Jerry & Co") or begins with a quote is quoted,
// its quotes doubled, so that the cell can be split again whatever its entries hold.
void appendListEntry(std::string& list, std::string_view entry) {
    if (!list.empty()) {
        list += ',';
    }
    if (entry.find_first_of(",\r\n") == std::string_view::npos && !entry.starts_with('"')) {
        list += entry;
        return;
    }
    list += '"';
    for (char c : entry) {
        list += c;
        if (c == '"') {
            list += '"';
        }
    }
    list += '"';
}

class CsvWriter final : public DocumentWriter {
  public:
    void preamble(const ExportContext&, DocumentOutput& out) override {
        out << "AuthorID,Author,Date,Content,Attachments,Reactions\n";
    }

    void message(const ExportContext& context, const model::Message& message, DocumentOutput& out) override {
        if (!mentionOptions_) {
            mentionOptions_ = render::buildMentionResolvers(context.mentions);
        }
        const auto field = [&](std::string_view value, bool last = false) {
            quoted(out, value, context.csvForSpreadsheets, last);
        };
        field(message.author ? message.author->id : std::string());
        field(authorFullName(message, ""));
        field(render::formatRoundTripDate(message.timestamp, context.utcNormalization));
        std::string content = plainMessageContent(message, context, *mentionOptions_);
        // A forward has no text of its own: the row holds the forwarded message's.
        if (content.empty() && !message.message_snapshots.empty() &&
            message.message_snapshots.front().message) {
            content =
                plainMessageContent(**message.message_snapshots.front().message, context, *mentionOptions_);
        }
        if (message.poll) {
            std::string poll = pollText(message, context);
            poll.pop_back();  // the last line's feed
            content += (content.empty() ? "" : "\n") + poll;
        }
        field(content);
        std::string list;
        for (const model::Attachment& attachment : message.attachments) {
            appendListEntry(list, assetUrl(message, render::processUrl(attachment.url).value_or("")));
        }
        field(list);
        list.clear();
        for (const model::Reaction& reaction : message.reactions) {
            appendListEntry(list, std::string(reactionName(reaction)) + " (" +
                                      std::to_string(reaction.count.value_or(0)) + ")");
        }
        field(list, true);
    }

    void postamble(const ExportContext&, std::uint64_t, DocumentOutput&) override {}

  private:
    std::optional<render::RenderOptions> mentionOptions_;
};

}  // namespace

std::unique_ptr<DocumentWriter> createCsvWriter() {
    return std::make_unique<CsvWriter>();
}

}  // namespace sw::exporter
