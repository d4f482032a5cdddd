// Markdown throughput over a realistic mix of message texts, and the time the parser takes on
// hostile inputs of 1k, 2k and 4k characters (which must grow close to linearly).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/render/markdown/FormatMarkdown.h"
#include "engine/render/markdown/MentionResolvers.h"
#include "tests/corpus/MessageCorpus.h"

namespace {

using namespace sw::render;

// Every text of the fixture's messages that the HTML export renders as markdown.
const sw::corpus::MessageCorpus& corpus() {
    // The corpus is loaded once from the source tree and shared by every benchmark below.
    static const sw::corpus::MessageCorpus loaded = sw::corpus::loadMessageCorpus(SCROLLWISE_SOURCE_DIR);
    return loaded;
}

template <typename Render>
void renderCorpus(benchmark::State& state, Render render) {
    const std::vector<std::string>& texts = corpus().texts;
    MentionContext context = sw::corpus::corpusMentionContext();
    // The resolvers come from the corpus mention context, so mentions in the texts resolve as they
    // would during an export.
    RenderOptions options = buildMentionResolvers(context);
    // The byte total is computed once, outside the timed loop, then scaled by iterations.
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
    // This rate uses corpus().messages rather than texts.size(), so it counts messages, not texts.
    state.counters["messages/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * corpus().messages), benchmark::Counter::kIsRate);
}

void BM_CorpusToHtml(benchmark::State& state) {
    renderCorpus(state, [](const std::string& text, const RenderOptions& options) {
        // The HTML and plain-text benchmarks differ only in the formatter called. Both use the
        // en-US locale.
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
    // Trimming to exactly length bytes can cut the last copy. For example, "*a " up to 1000 takes
    // 334 copies (1002 bytes) and keeps 1000.
    text.resize(static_cast<std::size_t>(length));
    return text;
}

void pathological(benchmark::State& state, std::string_view unit) {
    std::string text = repeated(unit, state.range(0));
    // Default options have no mention resolvers, so only the parser's own cost is timed.
    RenderOptions options;
    for (auto _ : state) {
        benchmark::DoNotOptimize(formatMarkdown(text, "en-US", options));
    }
    // The input length is passed as N so Complexity() can fit a curve over the 1000, 2000 and 4000
    // runs.
    state.SetComplexityN(state.range(0));
}

// Each use defines a benchmark function and registers it at the three lengths.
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
// The unit is 4+3+3 = 10 bytes of UTF-8. 1000, 2000 and 4000 are multiples of 10, so the resize
// never splits a code point.
PATHOLOGICAL(Emoji, "\U0001F600\u2764\uFE0F");

}  // namespace
#include <chrono>
#include <fstream>
namespace {
void BM_PerText(benchmark::State& state) {
    const std::vector<std::string>& texts = corpus().texts;
    MentionContext context = sw::corpus::corpusMentionContext();
    RenderOptions options = buildMentionResolvers(context);
    // Each row of the file holds a text's mean time in nanoseconds, a tab, then the text itself.
    std::ofstream out("/tmp/pertext.tsv");
    for (auto _ : state) {
        for (const std::string& text : texts) {
            auto t0 = std::chrono::steady_clock::now();
            // 200 repeats per text, divided below, give a per-text mean steadier than a single
            // call.
            for (int i = 0; i < 200; ++i)
                benchmark::DoNotOptimize(formatMarkdown(text, "en-US", options));
            auto t1 = std::chrono::steady_clock::now();
            std::string esc;
            for (char c : text)
                esc += (c == '\n' ? ' ' : c == '\t' ? ' ' : c);
            out << std::chrono::duration<double, std::nano>(t1 - t0).count() / 200 << "\t" << esc << "\n";
        }
    }
}
BENCHMARK(BM_PerText)->Iterations(1);
}  // namespace
namespace {
void BM_Subset(benchmark::State& state) {
    std::vector<std::string> texts;
    // The timed set is only the corpus texts that contain the SUBSET environment value as a
    // substring.
    const char* needle = std::getenv("SUBSET");
    for (const std::string& t : corpus().texts)
        if (t.find(needle) != std::string::npos)
            texts.push_back(t);
    MentionContext context = sw::corpus::corpusMentionContext();
    RenderOptions options = buildMentionResolvers(context);
    for (auto _ : state) {
        for (const std::string& text : texts)
            benchmark::DoNotOptimize(formatMarkdown(text, "en-US", options));
    }
    // kInvert turns texts per second into seconds per text.
    state.counters["ns/text"] = benchmark::Counter(static_cast<double>(state.iterations() * texts.size()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Subset);
}  // namespace
namespace {
void BM_Fixed(benchmark::State& state) {
    const std::vector<std::string>& texts = corpus().texts;
    MentionContext context = sw::corpus::corpusMentionContext();
    RenderOptions options = buildMentionResolvers(context);
    for (auto _ : state) {
        for (const std::string& text : texts)
            benchmark::DoNotOptimize(formatMarkdown(text, "en-US", options));
    }
}
// ITER is read when the benchmark is registered, before main runs; without it, 1000 iterations.
BENCHMARK(BM_Fixed)->Iterations(std::getenv("ITER") ? std::atoi(std::getenv("ITER")) : 1000);
}  // namespace
