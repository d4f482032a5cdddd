// Markdown throughput over a realistic mix of message texts, and the time the parser takes on
// hostile inputs of 1k, 2k and 4k characters (which must grow close to linearly).
#include <benchmark/benchmark.h>

#include <boost/json.hpp>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/render/markdown/FormatMarkdown.h"
#include "engine/render/markdown/MentionResolvers.h"

namespace {

using namespace sw::render;

void addText(std::vector<std::string>& out, const boost::json::value* text) {
    if (text != nullptr && text->is_string() && !text->as_string().empty()) {
        out.emplace_back(text->as_string());
    }
}

struct Corpus {
    std::vector<std::string> texts;
    std::int64_t messages = 0;
};

// Every text of the fixture's messages that the HTML export renders as markdown: contents, and
// embed titles, descriptions and fields.
const Corpus& corpus() {
    static const Corpus texts = [] {
        std::string path = std::string(SCROLLWISE_SOURCE_DIR) + "/bench/fixtures/message-corpus.json";
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            throw std::runtime_error("cannot read the message corpus " + path);
        }
        std::stringstream buffer;
        buffer << in.rdbuf();
        boost::json::value document = boost::json::parse(buffer.str());
        Corpus loaded;
        std::vector<std::string>& out = loaded.texts;
        for (const boost::json::value& message : document.as_array()) {
            ++loaded.messages;
            const boost::json::object& fields = message.as_object();
            addText(out, fields.if_contains("content"));
            const boost::json::value* embeds = fields.if_contains("embeds");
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
    }();
    return texts;
}

MentionContext benchContext() {
    MentionContext context;
    context.utcNormalization = true;
    context.mentionedMembers["123456789012345678"] =
        MentionMember{"Nick", MentionUser{"Global", "user"}, {}, {}};
    context.mentionedChannels["223456789012345678"] = MentionChannel{"general", 0};
    context.mentionedRoles["323456789012345678"] = MentionRole{"Mods", 0x3498DB};
    return context;
}

template <typename Render>
void renderCorpus(benchmark::State& state, Render render) {
    const std::vector<std::string>& texts = corpus().texts;
    MentionContext context = benchContext();
    RenderOptions options = buildMentionResolvers(context);
    std::int64_t bytes = 0;
    for (const std::string& text : texts) {
        bytes += static_cast<std::int64_t>(text.size());
    }
    for (auto _ : state) {
        for (const std::string& text : texts) {
            benchmark::DoNotOptimize(render(text, options));
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["texts/s"] = benchmark::Counter(static_cast<double>(state.iterations() * texts.size()),
                                                   benchmark::Counter::kIsRate);
    state.counters["messages/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * corpus().messages), benchmark::Counter::kIsRate);
}

void BM_CorpusToHtml(benchmark::State& state) {
    renderCorpus(state, [](const std::string& text, const RenderOptions& options) {
        return formatMarkdown(text, "en-US", options);
    });
}
BENCHMARK(BM_CorpusToHtml)->Unit(benchmark::kMillisecond);

void BM_CorpusToPlainText(benchmark::State& state) {
    renderCorpus(state, [](const std::string& text, const RenderOptions& options) {
        return formatMarkdownPlainText(text, "en-US", options);
    });
}
BENCHMARK(BM_CorpusToPlainText)->Unit(benchmark::kMillisecond);

// `unit` repeated up to `length` bytes.
std::string repeated(std::string_view unit, std::int64_t length) {
    std::string text;
    while (static_cast<std::int64_t>(text.size()) < length) {
        text += unit;
    }
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void pathological(benchmark::State& state, std::string_view unit) {
    std::string text = repeated(unit, state.range(0));
    RenderOptions options;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatMarkdown(text, "en-US", options));
    }
    state.SetComplexityN(state.range(0));
}

#define PATHOLOGICAL(name, unit)                           \
    void BM_Pathological_##name(benchmark::State& state) { \
        pathological(state, unit);                         \
    }                                                      \
    BENCHMARK(BM_Pathological_##name)                      \
        ->Arg(1000)                                        \
        ->Arg(2000)                                        \
        ->Arg(4000)                                        \
        ->Unit(benchmark::kMillisecond)                    \
        ->Complexity()

PATHOLOGICAL(Stars, "*");
PATHOLOGICAL(Underscores, "_");
PATHOLOGICAL(Tildes, "~");
PATHOLOGICAL(Pipes, "|");
PATHOLOGICAL(Backticks, "`");
PATHOLOGICAL(StarWords, "*a ");
PATHOLOGICAL(UnderscoreWords, "_a ");
PATHOLOGICAL(MixedMarks, "*_~|`");
PATHOLOGICAL(BoldOpeners, "**a");
PATHOLOGICAL(NestedQuotes, "> ");
PATHOLOGICAL(QuoteLines, "> > x\n");
PATHOLOGICAL(ListLines, "- a\n  ");
PATHOLOGICAL(Brackets, "[");
PATHOLOGICAL(UnclosedLinks, "[a](http://x ");
PATHOLOGICAL(UnclosedHiddenLinks, "<https://x.io/");
PATHOLOGICAL(UnclosedEmoji, "<a:x:");
PATHOLOGICAL(Colons, ":a");
PATHOLOGICAL(Emoji, "\U0001F600\u2764\uFE0F");

}  // namespace
