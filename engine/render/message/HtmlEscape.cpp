/*
 * Escapes values into HTML and fills "{}" patterns with them. Each value goes through
 * appendEscaped, which copies markup unchanged and escapes plain text one character at a time. The
 * pattern functions place those results between the literal pieces of the pattern.
 */
#include "engine/render/message/HtmlEscape.h"

namespace sw::render {
namespace {

void appendEscaped(std::string& out, const HtmlValue& value) {
    if (value.isMarkup()) {
        out.append(value.text());
        return;
    }
    for (char c : value.text()) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#039;";
                break;
            default:
                out += c;
        }
    }
}

}  // namespace

std::string escapeHtml(const HtmlValue& value) {
    std::string out;
    out.reserve(value.text().size());
    appendEscaped(out, value);
    return out;
}

// Walks the pattern from hole to hole. For "<b>{}</b>" with "a&b" it appends "<b>", then
// "a&amp;b", then the tail "</b>". The search resumes two characters past each hole, so "{}{}" has
// two holes.
void appendSafeHtmlList(std::string& out, std::string_view pattern, std::initializer_list<HtmlValue> values) {
    auto next = values.begin();
    std::size_t start = 0;
    for (std::size_t hole = pattern.find("{}"); hole != std::string_view::npos;
         hole = pattern.find("{}", start)) {
        out.append(pattern.substr(start, hole - start));
        if (next != values.end()) {
            appendEscaped(out, *next++);
        }
        start = hole + 2;
    }
    out.append(pattern.substr(start));
}

RawHtml safeHtmlList(std::string_view pattern, std::initializer_list<HtmlValue> values) {
    RawHtml result;
    result.content.reserve(pattern.size());
    appendSafeHtmlList(result.content, pattern, values);
    return result;
}

}  // namespace sw::render
