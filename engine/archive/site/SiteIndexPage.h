#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/archive/site/SiteCatalogue.h"
#include "engine/export/documents/html/HtmlTheme.h"

namespace sw::archive {

// What the index page needs besides the catalogue.
struct SiteIndexSettings {
    exporter::HtmlTheme theme = exporter::HtmlTheme::Dark;
    std::string locale;    // dates and numbers ("en-US")
    std::string language;  // the table of the page's texts ("en")
    // The addresses of each channel's document parts from the site's root, by channel id.
    std::unordered_map<std::string, std::vector<std::string>> pages;
};

// index.html: guilds, their categories, channels and threads (each thread under its channel),
// with message counts, the times of the first and last message and links to every part, in the
// theme of the documents, with the site's search box. Every name is escaped: nothing the archive
// holds becomes markup.
std::string siteIndexPage(const std::vector<SiteGuild>& guilds, const SiteIndexSettings& settings);

}  // namespace sw::archive
