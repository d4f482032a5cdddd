#include "engine/render/markdown/FormatMarkdown.h"

#include "engine/render/markdown/HtmlRenderer.h"
#include "engine/render/markdown/PlainTextRenderer.h"

namespace sw::render {

namespace {

RenderOptions withLocale(const RenderOptions& options, std::string_view locale) {
    RenderOptions localized = options;
    localized.locale = std::string(locale);
    return localized;
}

}  // namespace

std::string formatMarkdown(std::string_view text, std::string_view locale, const RenderOptions& options) {
    if (text.empty()) {
        return "";
    }
    return renderMarkdownToHtml(text, withLocale(options, locale));
}

std::string formatMarkdownPlainText(std::string_view text, std::string_view locale,
                                    const RenderOptions& options) {
    if (text.empty()) {
        return "";
    }
    return renderMarkdownToPlainText(text, withLocale(options, locale));
}

}  // namespace sw::render
