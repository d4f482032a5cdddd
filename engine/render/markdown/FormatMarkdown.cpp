#include "engine/render/markdown/FormatMarkdown.h"

#include "engine/render/markdown/HtmlRenderer.h"
#include "engine/render/markdown/PlainTextRenderer.h"

namespace sw::render {

namespace {

// The locale given replaces the options' own, and an empty one means the default.
std::string_view replacingLocale(std::string_view locale) {
    return locale.empty() ? DEFAULT_LOCALE : locale;
}

}  // namespace

std::string formatMarkdown(std::string_view text, std::string_view locale, const RenderOptions& options) {
    if (text.empty()) {
        return "";
    }
    return renderMarkdownToHtml(text, options, replacingLocale(locale));
}

std::string formatMarkdownPlainText(std::string_view text, std::string_view locale,
                                    const RenderOptions& options) {
    if (text.empty()) {
        return "";
    }
    return renderMarkdownToPlainText(text, options, replacingLocale(locale));
}

}  // namespace sw::render
