#include "engine/export/documents/PlainContent.h"

#include "engine/render/markdown/FormatMarkdown.h"
#include "engine/render/message/FallbackContent.h"
#include "engine/render/message/Kinds.h"
#include "engine/render/message/PollSummary.h"

namespace sw::exporter {

std::string plainMessageContent(const model::Message& message, const ExportContext& context,
                                const render::RenderOptions& mentionOptions) {
    if (render::isSystemNotification(message.type)) {
        return render::getFallbackContent(message, context.locale, context.endpoints);
    }
    const std::string content = render::contentStandIn(message).value_or(message.content.value_or(""));
    if (context.formatMarkdown) {
        return render::formatMarkdownPlainText(content, context.locale, mentionOptions);
    }
    return content;
}

std::string pollText(const model::Message& message, const ExportContext& context) {
    if (!message.poll) {
        return "";
    }
    // Dates in the poll are shown in the export's local time.
    return render::pollText(*message.poll, context.locale,
                            [&context](std::string_view value) { return context.formatLocalTime(value); });
}

std::string authorFullName(const model::Message& message, std::string_view missingName) {
    const model::User* author = message.author ? &*message.author : nullptr;
    // An absent author and an author without a username both get missingName.
    std::string name = author && author->username ? *author->username : std::string(missingName);
    // Webhooks and system users carry "0000", which Discord never shows.
    if (author && author->discriminator && *author->discriminator != "0" &&
        *author->discriminator != "0000") {
        const std::string& discriminator = *author->discriminator;
        // Pads the same way as padDiscriminator: "7" becomes "#0007", and four or more digits are
        // appended as they are.
        name +=
            "#" + std::string(discriminator.size() < 4 ? 4 - discriminator.size() : 0, '0') + discriminator;
    }
    return name;
}

std::string_view reactionName(const model::Reaction& reaction) {
    return reaction.emoji.name ? std::string_view(*reaction.emoji.name) : std::string_view();
}

}  // namespace sw::exporter
