// Rendering rate of the document writers, in process and without network: every message of the
// synthetic corpus written to a sink that only counts, as the export job writes them.
#include <benchmark/benchmark.h>

#include <boost/json.hpp>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "engine/export/ExportContext.h"
#include "engine/export/documents/DocumentFormats.h"
#include "engine/export/documents/DocumentOutput.h"
#include "engine/model/Parse.h"

namespace {

using namespace sw;
using namespace sw::exporter;

// Counts what a writer produces and drops it, so that only rendering is measured.
class CountingOutput : public DocumentOutput {
  public:
    // out is made once before the loop, so this total covers every iteration. SetBytesProcessed
    // receives that total unscaled.
    std::uint64_t bytes = 0;

  protected:
    // Every byte a writer emits arrives here. Only its size is kept.
    void writeBytes(std::string_view text) override { bytes += text.size(); }
};

// Loaded and parsed once, on the first call. An unreadable file throws. boost::json::parse without
// an error code throws on malformed JSON.
const std::vector<model::Message>& corpus() {
    static const std::vector<model::Message> messages = [] {
        std::ifstream in(SCROLLWISE_CORPUS, std::ios::binary);
        if (!in) {
            throw std::runtime_error("cannot read the message corpus " + std::string(SCROLLWISE_CORPUS));
        }
        std::stringstream buffer;
        buffer << in.rdbuf();
        return model::parseMessages(boost::json::parse(buffer.str()));
    }();
    return messages;
}

// All values are fixed, so no run depends on the network or the host's settings. The formatter
// uses the same locale as the context.
ExportContext exportContext() {
    ExportContext context;
    context.channel.id = "926625835253760000";
    context.channel.name = "general";
    context.channel.type = 0;
    context.guild = ExportGuild{"926625835253750000", "Bench Guild", std::nullopt, RolesMap{}};
    context.locale = "en-US";
    context.utcNormalization = true;
    context.after = "2023/01/01 00:00:00";
    context.before = "2024/01/01 00:00:00";
    context.mentions.locale = context.locale;
    context.timeFormatter = std::make_shared<render::LocalTimeFormatter>(context.locale, true);
    return context;
}

// One writer per format is made once and reused for every message of every iteration. Only
// message() is called on it, so any state it keeps between calls carries across iterations.
void renderCorpus(benchmark::State& state, FormatId format) {
    const std::vector<model::Message>& messages = corpus();
    ExportContext context = exportContext();
    std::unique_ptr<DocumentWriter> writer = documentFormat(format).create();
    CountingOutput out;
    for (auto _ : state) {
        for (const model::Message& message : messages) {
            writer->message(context, message, out);
        }
    }
    // Items are messages rendered: corpus size times iterations.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(messages.size()));
    state.SetBytesProcessed(static_cast<std::int64_t>(out.bytes));
}

BENCHMARK_CAPTURE(renderCorpus, json, FormatId::Json)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderCorpus, html_dark, FormatId::HtmlDark)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(renderCorpus, text, FormatId::Text)->Unit(benchmark::kMillisecond);

}  // namespace
