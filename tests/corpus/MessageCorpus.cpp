/*
 * Loads the benchmark's message corpus from a JSON array of messages. For each message it gathers
 * the content and, for every embed, its title, description and field names and values into one
 * flat list of texts. It also builds the fixed mention context that the corpus's mentions resolve
 * against.
 */
#include "tests/corpus/MessageCorpus.h"

#include <boost/json.hpp>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace sw::corpus {

namespace {

// An absent key gives a null pointer; null, non-string and empty values add nothing.
void addText(std::vector<std::string>& out, const boost::json::value* text) {
    if (text != nullptr && text->is_string() && !text->as_string().empty()) {
        out.emplace_back(text->as_string());
    }
}

}  // namespace

MessageCorpus loadMessageCorpus(const std::string& sourceDir) {
    std::string path = sourceDir + "/bench/fixtures/message-corpus.json";
    // Binary mode reads the file's bytes unchanged.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read the message corpus " + path);
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    // Parsing throws on malformed JSON, and as_array/as_object throw if the document or a message
    // has another shape.
    boost::json::value document = boost::json::parse(buffer.str());
    MessageCorpus loaded;
    std::vector<std::string>& out = loaded.texts;
    for (const boost::json::value& message : document.as_array()) {
        // Every message is counted, even one with no text, so `messages` and `texts.size()` differ
        // in general.
        ++loaded.messages;
        const boost::json::object& fields = message.as_object();
        addText(out, fields.if_contains("content"));
        const boost::json::value* embeds = fields.if_contains("embeds");
        // A message with no array of embeds contributes only its content.
        if (embeds == nullptr || !embeds->is_array()) {
            continue;
        }
        for (const boost::json::value& embed : embeds->as_array()) {
            addText(out, embed.as_object().if_contains("title"));
            addText(out, embed.as_object().if_contains("description"));
            const boost::json::value* embedFields = embed.as_object().if_contains("fields");
            if (embedFields != nullptr && embedFields->is_array()) {
                for (const boost::json::value& field : embedFields->as_array()) {
                    addText(out, field.as_object().if_contains("name"));
                    addText(out, field.as_object().if_contains("value"));
                }
            }
        }
    }
    return loaded;
}

// utcNormalization makes rendered dates UTC, so benchmark output does not depend on the machine's
// time zone.
render::MentionContext corpusMentionContext() {
    render::MentionContext context;
    context.utcNormalization = true;
    context.mentionedMembers["123456789012345678"] =
        render::MentionMember{"Nick", render::MentionUser{"Global", "user"}, {}, {}};
    context.mentionedChannels["223456789012345678"] = render::MentionChannel{"general", 0};
    context.mentionedRoles["323456789012345678"] = render::MentionRole{"Mods", 0x3498DB};
    return context;
}

}  // namespace sw::corpus
