/*
 * Renders index.html as one string. The head carries the theme's properties and the search script.
 * Each guild gets a section, each category an optional heading and a list, and each channel a list
 * item with its name, count, dates and part links. Threads nest in a list inside their channel's
 * item. IndexPage appends everything to html_, and write hands the buffer out by move, so each
 * object serves a single write; siteIndexPage makes a fresh one per call.
 */
#include "engine/archive/site/SiteIndexPage.h"

#include "engine/export/documents/html/HtmlPageParts.h"
#include "engine/messages/MessageCatalogue.h"
#include "engine/render/message/HtmlEscape.h"
#include "engine/render/message/LocalTimeFormatter.h"
#include "engine/render/message/NumberFormat.h"

namespace sw::archive {

namespace {

using render::escapeHtml;

class IndexPage {
  public:
    // Keeps settings by reference, so they must outlive the object; siteIndexPage keeps both
    // within one call.
    explicit IndexPage(const SiteIndexSettings& settings)
        : settings_(settings), times_(settings.locale, false) {}

    std::string write(const std::vector<SiteGuild>& guilds) {
        const std::string title = words("site.title");
        // The locale goes into the lang attribute escaped, like every other value that comes from
        // the settings or the archive.
        html_ += "<!DOCTYPE html>\n<html lang=\"" + escapeHtml(settings_.locale) + "\">\n<head>\n";
        html_ += "<meta charset=\"utf-8\">\n<meta name=\"viewport\" content=\"width=device-width\">\n";
        html_ += "<title>" + escapeHtml(title) + "</title>\n<style>\n";
        html_ += exporter::htmlThemeProperties(settings_.theme);
        html_ += "</style>\n";
        html_ += exporter::htmlSiteSearch("");
        html_ += "</head>\n<body class=\"site-index\">\n<header class=\"site-index__header\">\n<h1>" +
                 escapeHtml(title) + "</h1>\n</header>\n<main>\n";
        for (const SiteGuild& guild : guilds) {
            html_ += "<section class=\"site-guild\">\n<h2 class=\"site-guild__name\">" +
                     escapeHtml(guild.name) + "</h2>\n";
            for (const SiteCategory& category : guild.categories) {
                // Channels outside any category get no heading but still get their own list.
                if (category.name) {
                    html_ += "<h3 class=\"site-category\">" + escapeHtml(*category.name) + "</h3>\n";
                }
                html_ += "<ul class=\"site-channels\">\n";
                for (const SiteChannel& channel : category.channels) {
                    writeChannel(channel);
                }
                html_ += "</ul>\n";
            }
            html_ += "</section>\n";
        }
        html_ += "</main>\n</body>\n</html>\n";
        return std::move(html_);
    }

  private:
    // Looks up a text by id in the language table and fills in its arguments.
    std::string words(const char* id, std::vector<messages::MessageArgument> arguments = {}) const {
        return messages::wordMessage(messages::Message(id, std::move(arguments)), settings_.language);
    }

    void writeChannel(const SiteChannel& channel) {
        const auto found = settings_.pages.find(channel.id);
        // A local empty list gives `pages` something to bind to when the channel has no rendered
        // document.
        const std::vector<std::string> none;
        const std::vector<std::string>& pages = found == settings_.pages.end() ? none : found->second;
        html_ += channel.isThread ? "<li class=\"site-channel site-channel--thread\">"
                                  : "<li class=\"site-channel\">";
        html_ += "<span class=\"site-channel__mark\" aria-hidden=\"true\">#</span>";
        // A channel without pages is named but not linked.
        if (pages.empty()) {
            html_ += "<span class=\"site-channel__name\">" + escapeHtml(channel.name) + "</span>";
        } else {
            html_ += "<a class=\"site-channel__name\" href=\"" + escapeHtml(pages.front()) + "\">" +
                     escapeHtml(channel.name) + "</a>";
        }
        html_ += " <span class=\"site-channel__count\">" +
                 escapeHtml(words("site.messageCount",
                                  {{"count", render::formatNumberN0(static_cast<double>(channel.messageCount),
                                                                    settings_.locale)}})) +
                 "</span>";
        // A channel without messages has neither timestamp and shows no dates.
        if (channel.firstTimestamp && channel.lastTimestamp) {
            html_ += " <span class=\"site-channel__dates\">" +
                     escapeHtml(times_.formatLocalTime(*channel.firstTimestamp)) + " – " +
                     escapeHtml(times_.formatLocalTime(*channel.lastTimestamp)) + "</span>";
        }
        // Part links appear only for split documents, while the name already leads to the first
        // page. With three pages, part + 1 numbers the links 1, 2 and 3.
        if (pages.size() > 1) {
            html_ += " <span class=\"site-channel__parts\">";
            for (std::size_t part = 0; part < pages.size(); ++part) {
                html_ += "<a href=\"" + escapeHtml(pages[part]) + "\">" +
                         escapeHtml(words("site.part", {{"number", std::to_string(part + 1)}})) + "</a>";
            }
            html_ += "</span>";
        }
        // Threads nest inside this item. In a catalogue from readSiteCatalogue only non-threads
        // hold threads, so the recursion goes one level deep.
        if (!channel.threads.empty()) {
            html_ += "\n<ul class=\"site-threads\">\n";
            for (const SiteChannel& thread : channel.threads) {
                writeChannel(thread);
            }
            html_ += "</ul>\n";
        }
        html_ += "</li>\n";
    }

    const SiteIndexSettings& settings_;
    render::LocalTimeFormatter times_;
    std::string html_;
};

}  // namespace

std::string siteIndexPage(const std::vector<SiteGuild>& guilds, const SiteIndexSettings& settings) {
    return IndexPage(settings).write(guilds);
}

}  // namespace sw::archive
