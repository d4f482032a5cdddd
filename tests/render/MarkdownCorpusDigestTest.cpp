// The rendered output of every text in the benchmark corpus, pinned by digest: work on the
// renderer's speed must not change one byte of what it writes. After a deliberate change of
// output, print the new digests with SCROLLWISE_PRINT_DIGESTS=1 and update them here.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "engine/render/markdown/FormatMarkdown.h"
#include "engine/render/markdown/MentionResolvers.h"
#include "tests/corpus/MessageCorpus.h"

namespace {

using namespace sw::render;

std::vector<std::string> corpusTexts() {
    const char* source = std::getenv("SCROLLWISE_SOURCE_DIR");
    return sw::corpus::loadMessageCorpus(source != nullptr ? source : ".").texts;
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

    // The resolvers refer to the context, so it lives as long as they do.
    const MentionContext context = sw::corpus::corpusMentionContext();
    RenderOptions options = buildMentionResolvers(context);

    std::uint64_t html =
        digestOf(texts, [&](const std::string& text) { return formatMarkdown(text, "en-US", options); });
    std::uint64_t plain = digestOf(
        texts, [&](const std::string& text) { return formatMarkdownPlainText(text, "en-US", options); });
    if (std::getenv("SCROLLWISE_PRINT_DIGESTS") != nullptr) {
        std::cout << std::hex << "html " << html << " plain " << plain << '\n';
    }
    EXPECT_EQ(html, 0xb9b83ac982815800ull);
    EXPECT_EQ(plain, 0x4799f429ae66f5b9ull);
}

}  // namespace
