/*
 * Turns a filter expression into a filter; text that is blank by JavaScript's whitespace rules
 * gives neither filter nor error.
 */
#include "engine/export/filter/MessageFilter.h"

#include "engine/export/filter/Parser.h"
#include "engine/text/JsWhitespace.h"

namespace sw::exporter {

MessageFilterResult parseMessageFilter(std::string_view expression, const discord::Endpoints& endpoints) {
    if (text::trimJsWhitespace(expression).empty()) {
        return {};
    }
    Parser parser(expression, endpoints);
    FilterPtr filter = parser.parseExpression();
    parser.skipWs();
    // Leftover text or too deep nesting rejects the whole expression, reporting the unread rest.
    if (parser.tooDeep() || !parser.rest().empty()) {
        return {nullptr, messages::Message("filter.unreadable", {{"rest", std::string(parser.rest())}})};
    }
    return {std::move(filter), std::nullopt};
}

}  // namespace sw::exporter
