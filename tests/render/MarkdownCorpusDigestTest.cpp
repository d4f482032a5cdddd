// The rendered output of every text in the benchmark corpus, pinned by digest: work on the
// renderer's speed must not change one byte of what it writes. After a deliberate change of
// output, print the new digests with SCROLLWISE_PRINT_DIGESTS=1 and update them here.
#include <gtest/gtest.h>

#include <boost/json.hpp>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/render/markdown/FormatMarkdown.h"
#include "engine/render/markdown/MentionResolvers.h"

namespace {

using namespace sw::render;

void addText(std::vector<std::string>& out, const boost::json::value* text) {
    if (text != nullptr && text->is_string()) {
        out.emplace_back(text->as_string());
    }
}

// Contents, embed titles, descriptions and field names and values: what the HTML export renders.
std::vector<std::string> corpusTexts() {
    const char* source = std::getenv("SCROLLWISE_SOURCE_DIR");
    std::ifstream in(std::string(source != nullptr ? source : ".") + "/bench/fixtures/message-corpus.json",
                     std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    boost::json::value document = boost::json::parse(buffer.str());
    std::vector<std::string> texts;
    for (const boost::json::value& message : document.as_array()) {
        const boost::json::object& fields = message.as_object();
        addText(texts, fields.if_contains("content"));
        const boost::json::value* embeds = fields.if_contains("embeds");
        if (embeds == nullptr || !embeds->is_array()) {
            continue;
        }
        for (const boost::json::value& embed : embeds->as_array()) {
            addText(texts, embed.as_object().if_contains("title"));
            addText(texts, embed.as_object().if_contains("description"));
            const boost::json::value* embedFields = embed.as_object().if_contains("fields");
            if (embedFields != nullptr && embedFields->is_array()) {
                for (const boost::json::value& field : embedFields->as_array()) {
                    addText(texts, field.as_object().if_contains("name"));
                    addText(texts, field.as_object().if_contains("value"));
                }
            }
        }
    }
    return texts;
}

// FNV-1a over each output followed by a NUL, so that moving bytes between outputs shows.
template <typename Render>
std::uint64_t digestOf(const std::vector<std::string>& texts, Render render) {
    std::uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (const std::string& text : texts) {
        for (char c : render(text)) {
            mix(static_cast<unsigned char>(c));
        }
        mix(0);
    }
    return hash;
}

TEST(MarkdownCorpusDigest, OutputOverTheBenchmarkCorpusIsUnchanged) {
    std::vector<std::string> texts = corpusTexts();
    ASSERT_GT(texts.size(), 1000u);

    MentionContext context;
    context.utcNormalization = true;
    context.mentionedMembers["123456789012345678"] =
        MentionMember{"Nick", MentionUser{"Global", "user"}, {}, {}};
    context.mentionedChannels["223456789012345678"] = MentionChannel{"general", 0};
    context.mentionedRoles["323456789012345678"] = MentionRole{"Mods", 0x3498DB};
    RenderOptions options = buildMentionResolvers(context);

    std::uint64_t html =
        digestOf(texts, [&](const std::string& text) { return formatMarkdown(text, "en-US", options); });
    std::uint64_t plain = digestOf(
        texts, [&](const std::string& text) { return formatMarkdownPlainText(text, "en-US", options); });
    if (std::getenv("SCROLLWISE_PRINT_DIGESTS") != nullptr) {
        std::cout << std::hex << "html " << html << " plain " << plain << '\n';
    }
    EXPECT_EQ(html, 0xba894ec007c87085ull);
    EXPECT_EQ(plain, 0x219cc075428beee1ull);
}

}  // namespace
