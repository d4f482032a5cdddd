/*
 * Builds the HTML export page as a stream. preamble writes the head, styles, scripts and channel
 * header; message is called once per message in order; postamble closes the page. Between calls
 * the writer keeps group state: the last author, time and kind, and whether a group div is open.
 * From that state each message decides whether to start a new visual group, and an open group is
 * closed by the next new group or by postamble. preamble resets the group state, but the style
 * sheet is built only once per writer and reused.
 */
#include "engine/export/documents/html/HtmlDocument.h"

#include <cstdlib>
#include <ctime>

#include "engine/export/documents/PlainContent.h"
#include "engine/export/documents/html/HtmlMarkup.h"
#include "engine/export/documents/html/HtmlPageParts.h"
#include "engine/render/message/CommandInteraction.h"
#include "engine/render/message/DateValue.h"
#include "engine/render/message/Kinds.h"
#include "engine/render/message/NumberFormat.h"
#include "engine/render/message/PreambleDateRange.h"

namespace sw::exporter {

namespace {

using html::appendSafeHtml;

// Messages of one author this close in time share a group (in either direction).
constexpr std::int64_t GROUP_WINDOW_MS = 7 * 60 * 1000;

// Returns the first non-empty icon among the context's guild icon, the channel icon and the guild
// record's icon. A null pointer fills the third slot when there is no guild record, so the list
// keeps one element type.
std::string pageIcon(const ExportContext& context) {
    for (const std::optional<std::string>* icon :
         {&context.guildIconUrl, &context.channel.iconUrl,
          context.guild ? &context.guild->iconUrl
                        : static_cast<const std::optional<std::string>*>(nullptr)}) {
        if (icon != nullptr && *icon && !(*icon)->empty()) {
            return **icon;
        }
    }
    return "";
}

// "+0", "+2", "+5.5", "-3.5": the computer's offset from UTC now, unless the export is in UTC.
std::string zoneOffset(const ExportContext& context) {
    if (context.utcNormalization) {
        return "+0";
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_gmtoff is seconds east of UTC, so 19800 seconds gives 5.5 hours, written "+5.5".
    double hours = static_cast<double>(local.tm_gmtoff) / 3600.0;
    // A zero offset is written "+0", never "-0".
    if (hours == 0) {
        return "+0";
    }
    // The sign is chosen here, so formatOffsetNumber only ever receives a positive magnitude.
    return (hours > 0 ? "+" : "-") + render::formatOffsetNumber(hours > 0 ? hours : -hours);
}

}  // namespace

// Compares this message with the previous one, then always records it as the new previous. It must
// therefore run exactly once per message, in order.
bool HtmlDocument::startsGroup(const model::Message& message) {
    bool system = render::isSystemNotification(message.type);
    // Messages of type 19, or those with a command interaction, never join the previous group.
    bool replyLike = message.type == 19 || render::commandInteraction(message).has_value();
    std::string authorId = message.author ? message.author->id : std::string();
    std::string fullName = authorFullName(message, "Unknown");
    // A missing or unparsable timestamp counts as 0.
    std::int64_t time = render::parseDateValue(message.timestamp).value_or(0);

    bool joins = false;
    // The first message finds no previous author and starts a group.
    if (group_.lastAuthorId && !replyLike) {
        if (system) {
            // Consecutive system notifications group together whatever their author or time.
            joins = group_.lastIsSystem;
        } else {
            // A normal message joins only a non-system predecessor with the same id and full name,
            // within seven minutes either way: 6 minutes apart joins, 8 does not.
            joins = !group_.lastIsSystem && *group_.lastAuthorId == authorId &&
                    group_.lastAuthorFullName == fullName &&
                    std::llabs(time - group_.lastTimestamp) <= GROUP_WINDOW_MS;
        }
    }
    group_.lastAuthorId = authorId;
    group_.lastTimestamp = time;
    group_.lastIsSystem = system;
    group_.lastAuthorFullName = fullName;
    return !joins;
}

void HtmlDocument::preamble(const ExportContext& context, DocumentOutput& out) {
    // Clears grouping so state from a previous page does not carry into this one.
    group_ = GroupState{};
    // With media downloaded the page's fonts and libraries are stored beside them too, so the
    // page opens without the network; what could not be stored stays at its public address.
    const PageFileAddress fileAddress = [&context](std::string_view publicUrl) {
        // Without a resolver the public address is used. When htmlAssetText is set, it gets both
        // the public and the local address and decides what the page contains.
        if (!context.resolveAssetUrl) {
            return std::string(publicUrl);
        }
        const std::string url(publicUrl);
        const std::string local = context.resolveAssetUrl(url, std::nullopt);
        return context.htmlAssetText ? context.htmlAssetText(url, local) : local;
    };
    // Built on the first preamble and reused by later pages from the same writer.
    if (styleSheet_.empty()) {
        styleSheet_ = htmlStyleSheet(theme_, fileAddress);
    }
    std::string guildName;
    // The DM placeholder name is hidden, so the title shows only the channel.
    if (context.guild && context.guild->name != discord::DM_GUILD_NAME) {
        guildName = context.guild->name;
    }
    std::string channelName = context.channel.name.value_or("");
    std::string page;
    page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n";
    if (!guildName.empty()) {
        appendSafeHtml(page, "<title>{} - {}</title>\n", guildName, channelName);
    } else {
        appendSafeHtml(page, "<title>{}</title>\n", channelName);
    }
    page += "<meta charset=\"utf-8\">\n<meta name=\"viewport\" content=\"width=device-width\">\n<style>\n";
    page += styleSheet_;
    page += "</style>\n";
    page += htmlCodeStyleLink(theme_, fileAddress);
    page += htmlPageScripts(fileAddress);
    if (!context.archiveSiteRoot.empty()) {
        page += htmlSiteSearch(context.archiveSiteRoot);
    }
    page += htmlIconSymbols();
    page += "</head>\n<body>\n";
    appendSafeHtml(
        page,
        "<div class=\"preamble\">\n<div class=\"preamble__guild-icon-container\">"
        "<img class=\"preamble__guild-icon\" src=\"{}\" alt=\"Guild icon\" loading=\"lazy\"></div>\n"
        "<div class=\"preamble__entries-container\">\n"
        "<div class=\"preamble__entry\">{}</div>\n<div class=\"preamble__entry\">{}</div>\n",
        pageIcon(context), guildName, channelName);
    if (context.channel.topic && !context.channel.topic->empty()) {
        appendSafeHtml(page, "<div class=\"preamble__entry preamble__entry--small\">{}</div>\n",
                       context.channel.topic);
    }
    // A date line appears when either bound is set; formatPreambleDateRange decides how one-sided
    // ranges read.
    if (!context.after.empty() || !context.before.empty()) {
        std::string range = render::formatPreambleDateRange(
            context.after, context.before,
            [&](std::string_view value) { return context.formatLocalTime(value); });
        appendSafeHtml(page, "<div class=\"preamble__entry preamble__entry--small\">{}</div>\n", range);
    }
    // Leaves the chatlog div open; postamble closes it.
    page += "</div>\n</div>\n<div class=\"chatlog\">\n";
    out << page;
}

void HtmlDocument::message(const ExportContext& context, const model::Message& message, DocumentOutput& out) {
    // buffer_ is reused across messages, so it is cleared first.
    buffer_.clear();
    bool newGroup = startsGroup(message);
    if (newGroup) {
        // A new group first closes the previous group's div, if one is open.
        if (group_.groupOpen) {
            buffer_ += "</div>\n";
        }
        buffer_ += "<div class=\"chatlog__message-group\">\n";
    }
    // Set from the first message onward, so postamble knows a group div is still open.
    group_.groupOpen = true;

    appendSafeHtml(buffer_, R"~(<div id="chatlog__message-container-{}" class="chatlog__message-container)~",
                   message.id);
    if (message.pinned.value_or(false)) {
        buffer_ += " chatlog__message-container--pinned";
    }
    appendSafeHtml(buffer_, R"~(" data-message-id="{}"><div class="chatlog__message">)~", message.id);
    if (render::isSystemNotification(message.type)) {
        html::writeSystemNotification(buffer_, context, message);
    } else {
        // The message is told whether it starts a group.
        html::writeOrdinaryMessage(buffer_, context, message, newGroup);
    }
    buffer_ += "</div></div>\n";
    out << buffer_;
}

void HtmlDocument::postamble(const ExportContext& context, std::uint64_t messageCount, DocumentOutput& out) {
    std::string page;
    // Closes the last group, if any; an export with no messages has none open.
    if (group_.groupOpen) {
        page += "</div>\n";
        group_.groupOpen = false;
    }
    // The first closing tag ends the chatlog div that preamble left open. The count is formatted
    // with the export's locale.
    appendSafeHtml(
        page,
        "</div>\n<div class=\"postamble\">\n<div class=\"postamble__entry\">Exported {} message(s)</div>\n"
        "<div class=\"postamble__entry\">Timezone: UTC{}</div>\n</div>\n</body></html>",
        render::formatNumberN0(static_cast<double>(messageCount), context.locale), zoneOffset(context));
    out << page;
}

// Each call returns a fresh writer with its own group state and style sheet.
std::unique_ptr<DocumentWriter> createHtmlDarkDocument() {
    return std::make_unique<HtmlDocument>(HtmlTheme::Dark);
}

std::unique_ptr<DocumentWriter> createHtmlLightDocument() {
    return std::make_unique<HtmlDocument>(HtmlTheme::Light);
}

}  // namespace sw::exporter
