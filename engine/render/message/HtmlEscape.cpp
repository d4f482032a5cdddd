#include "engine/render/message/HtmlEscape.h"

namespace sw::render {

std::string escapeHtml(const HtmlValue& value) {
    if (value.isMarkup()) {
        return value.text();
    }
    std::string out;
    out.reserve(value.text().size());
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
    return out;
}

RawHtml safeHtmlList(std::string_view pattern, std::initializer_list<HtmlValue> values) {
    RawHtml result;
    auto next = values.begin();
    std::size_t start = 0;
    for (std::size_t hole = pattern.find("{}"); hole != std::string_view::npos;
         hole = pattern.find("{}", start)) {
        result.content.append(pattern.substr(start, hole - start));
        if (next != values.end()) {
            result.content += escapeHtml(*next++);
        }
        start = hole + 2;
    }
    result.content.append(pattern.substr(start));
    return result;
}

}  // namespace sw::render
