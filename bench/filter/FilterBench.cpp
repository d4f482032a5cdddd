// Reading messages into the model and filtering them, over the realistic corpus that
// fake-discord's synthetic generator produced (bench/fixtures/message-corpus.json).

#include <benchmark/benchmark.h>

#include <boost/json.hpp>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/export/filter/FilterableMessage.h"
#include "engine/export/filter/MessageFilter.h"
#include "engine/model/Parse.h"

namespace {

using namespace sw;

const std::string& corpusText() {
    static const std::string text = [] {
        std::ifstream in(SCROLLWISE_CORPUS, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }();
    return text;
}

// The corpus is a list of messages, or an object whose `messages` holds one.
const boost::json::value& corpusJson() {
    static const boost::json::value json = [] {
        boost::system::error_code ec;
        boost::json::value v = boost::json::parse(corpusText(), ec);
        if (!ec && v.is_object() && v.get_object().contains("messages")) {
            return v.get_object().at("messages");
        }
        return ec ? boost::json::value() : v;
    }();
    return json;
}

const std::vector<model::Message>& corpus() {
    static const std::vector<model::Message> messages = model::parseMessages(corpusJson());
    return messages;
}

bool haveCorpus(benchmark::State& state) {
    if (corpus().empty()) {
        state.SkipWithError("no messages in " SCROLLWISE_CORPUS);
        return false;
    }
    return true;
}

// Text → JSON document → model, as a page of the message listing is read.
void BM_ReadCorpusText(benchmark::State& state) {
    if (!haveCorpus(state)) {
        return;
    }
    for (auto _ : state) {
        std::vector<model::Message> messages = model::parseMessages(boost::json::parse(corpusText()));
        benchmark::DoNotOptimize(messages.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(corpus().size()));
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(corpusText().size()));
}
BENCHMARK(BM_ReadCorpusText)->Unit(benchmark::kMillisecond);

// JSON document → model only.
void BM_ModelFromJson(benchmark::State& state) {
    if (!haveCorpus(state)) {
        return;
    }
    for (auto _ : state) {
        std::vector<model::Message> messages = model::parseMessages(corpusJson());
        benchmark::DoNotOptimize(messages.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(corpus().size()));
}
BENCHMARK(BM_ModelFromJson)->Unit(benchmark::kMillisecond);

// Filters a user would plausibly write, from a single word to a combination of every kind.
const char* const FILTERS[] = {
    "hello",
    "\"good morning\"",
    "from:alice has:image",
    "has:link | has:invite",
    "-from:bot (lunch | dinner) ~has:file",
    "reaction:👍 | mentions:bob",
};

// What the export job does per message: reduce it, then test it.
void BM_FilterCorpus(benchmark::State& state) {
    if (!haveCorpus(state)) {
        return;
    }
    const char* expression = FILTERS[state.range(0)];
    state.SetLabel(expression);
    exporter::MessageFilterResult parsed = exporter::parseMessageFilter(expression);
    if (!parsed.filter) {
        state.SkipWithError("filter did not parse");
        return;
    }
    std::int64_t kept = 0;
    for (auto _ : state) {
        kept = 0;
        for (const model::Message& message : corpus()) {
            kept += parsed.filter->isMatch(exporter::toFilterableMessage(message)) ? 1 : 0;
        }
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = static_cast<double>(kept);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(corpus().size()));
}
BENCHMARK(BM_FilterCorpus)->DenseRange(0, std::size(FILTERS) - 1)->Unit(benchmark::kMillisecond);

// Compiling an expression, which the job does once.
void BM_ParseFilter(benchmark::State& state) {
    for (auto _ : state) {
        exporter::MessageFilterResult parsed = exporter::parseMessageFilter(FILTERS[4]);
        benchmark::DoNotOptimize(parsed.filter.get());
    }
}
BENCHMARK(BM_ParseFilter)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
