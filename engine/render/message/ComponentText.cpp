/*
 * Detects messages laid out from components by a flag, and gathers text-display content by a
 * depth-first walk of the component tree.
 */
#include "engine/render/message/ComponentText.h"

namespace sw::render {

namespace {

void collectText(const std::vector<model::Component>& components, std::string& out) {
    for (const model::Component& component : components) {
        if (component.type == model::Component::TEXT_DISPLAY && component.content &&
            !component.content->empty()) {
            // Empty contents are skipped and a newline goes only between pieces, so no blank line
            // or leading break appears.
            out += out.empty() ? "" : "\n";
            out += *component.content;
        }
        // Children are walked after the component's own text, so a parent's text comes first.
        collectText(component.components, out);
    }
}

}  // namespace

bool isLaidOutFromComponents(const model::Message& msg) {
    return (msg.flags.value_or(0) & model::Message::IS_COMPONENTS_V2) != 0;
}

std::string componentsText(const std::vector<model::Component>& components) {
    std::string out;
    collectText(components, out);
    return out;
}

}  // namespace sw::render
