// Writing an archive and searching it, over copies of the realistic corpus that fake-discord's
// synthetic generator produced (bench/fixtures/message-corpus.json), spread over channels.
//   archive_bench --benchmark_filter=Write   messages per second written, page by page, and the
//                                            archive's size beside the messages' JSON
//   archive_bench --benchmark_filter=search  search time (median and 95th percentile) for one
//                                            word, a phrase and from: with a word
//   archive_bench --benchmark_filter=Site    an archive site built from the archive: its build time,
//                                            the search index's size and the whole site's
// SCROLLWISE_ARCHIVE_MESSAGES sets how many messages (default 100000; 1000000 for the full run),
// SCROLLWISE_ARCHIVE_CHANNELS over how many channels (default 20). SCROLLWISE_ARCHIVE_FILE names
// an archive to search instead of writing one (archive-process.sh searches the one it exported).
// SCROLLWISE_SITE_KEEP names a folder to keep the site in, for site-search.mjs to search it in
// Chromium.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <boost/json.hpp>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/archive/ArchiveFile.h"
#include "engine/archive/ArchiveStore.h"
#include "engine/archive/search/ArchiveSearch.h"
#include "engine/archive/site/SiteBuilder.h"
#include "engine/model/Parse.h"
#include "support/TestFiles.h"

namespace {

using namespace sw;

constexpr std::size_t PAGE = 100;

std::size_t setting(const char* name, std::size_t fallback) {
    const char* value = std::getenv(name);
    const std::size_t number = value != nullptr ? std::strtoull(value, nullptr, 10) : 0;
    return number > 0 ? number : fallback;
}

std::size_t messageCount() {
    return setting("SCROLLWISE_ARCHIVE_MESSAGES", 100'000);
}

int channelCount() {
    return static_cast<int>(setting("SCROLLWISE_ARCHIVE_CHANNELS", 20));
}

// Pages of each channel, every channel written page by page in turn as parallel exports do.
std::size_t pagesPerChannel() {
    return std::max<std::size_t>(1, messageCount() / PAGE / static_cast<std::size_t>(channelCount()));
}

// The corpus's messages as Discord's objects.
const std::vector<boost::json::object>& corpus() {
    static const std::vector<boost::json::object> objects = [] {
        std::ifstream in(SCROLLWISE_CORPUS, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        boost::system::error_code error;
        boost::json::value value = boost::json::parse(text.str(), error);
        if (!error && value.is_object() && value.get_object().contains("messages")) {
            value = value.get_object().at("messages");
        }
        std::vector<boost::json::object> messages;
        if (!error && value.is_array()) {
            for (const boost::json::value& message : value.get_array()) {
                if (message.is_object()) {
                    messages.push_back(message.get_object());
                }
            }
        }
        return messages;
    }();
    return objects;
}

// Page `index` of the channel: corpus messages under fresh ids, in id order.
std::vector<archive::ArchivedMessage> page(int channel, std::size_t index, std::uint64_t& bytes) {
    std::vector<archive::ArchivedMessage> messages;
    for (std::size_t i = 0; i < PAGE; ++i) {
        const std::size_t n =
            (index * PAGE + i) * static_cast<std::size_t>(channelCount()) + static_cast<std::size_t>(channel);
        boost::json::object object = corpus()[n % corpus().size()];
        object["id"] = std::to_string(1'100'000'000'000'000'000ull + n * 4'194'304ull);
        object["channel_id"] = std::to_string(500 + channel);
        archive::ArchivedMessage& message = messages.emplace_back();
        message.json = boost::json::serialize(object);
        bytes += message.json.size();
        message.message = *model::parseMessage(object);
        message.channelId = std::to_string(500 + channel);
        message.guildId = "400";
    }
    return messages;
}

void writeChannels(archive::ArchiveStore& store) {
    for (int channel = 0; channel < channelCount(); ++channel) {
        store.writeChannel({"400", "Bench Guild", std::nullopt, {}},
                           {std::to_string(500 + channel), "400", std::nullopt, 0,
                            "channel-" + std::to_string(channel), std::nullopt, channel, std::nullopt});
    }
}

// Writes the messages into a new archive.
void writeArchive(const std::filesystem::path& file) {
    std::uint64_t bytes = 0;
    archive::ArchiveStore store(file);
    writeChannels(store);
    for (std::size_t index = 0; index < pagesPerChannel(); ++index) {
        for (int channel = 0; channel < channelCount(); ++channel) {
            store.writePage(page(channel, index, bytes));
        }
    }
}

bool haveCorpus(benchmark::State& state) {
    if (corpus().empty()) {
        state.SkipWithError("no messages in " SCROLLWISE_CORPUS);
        return false;
    }
    return true;
}

// Messages per second of the writer alone (each page is made outside the timing, just before it
// is written), and the archive's size beside the messages' JSON.
void BM_WriteArchive(benchmark::State& state) {
    if (!haveCorpus(state)) {
        return;
    }
    std::uint64_t jsonBytes = 0;
    std::uint64_t archiveBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const sw::testing::TemporaryFolder folder("archive-bench");
        const std::filesystem::path file = folder / "archive.sqlite";
        jsonBytes = 0;
        state.ResumeTiming();
        auto store = std::make_unique<archive::ArchiveStore>(file);
        writeChannels(*store);
        for (std::size_t index = 0; index < pagesPerChannel(); ++index) {
            for (int channel = 0; channel < channelCount(); ++channel) {
                state.PauseTiming();
                const std::vector<archive::ArchivedMessage> messages = page(channel, index, jsonBytes);
                state.ResumeTiming();
                store->writePage(messages);
            }
        }
        store.reset();  // closing writes the log's last pages into the archive
        state.PauseTiming();
        archiveBytes = std::filesystem::file_size(file);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pagesPerChannel() * PAGE) *
                            channelCount());
    state.counters["json_MB"] = static_cast<double>(jsonBytes) / 1e6;
    state.counters["archive_MB"] = static_cast<double>(archiveBytes) / 1e6;
    state.counters["archive_per_json"] = static_cast<double>(archiveBytes) / static_cast<double>(jsonBytes);
}
BENCHMARK(BM_WriteArchive)->Unit(benchmark::kSecond)->Iterations(1);

// One archive for every search: the one named, or one written for them.
archive::Database& searchArchive() {
    static const sw::testing::TemporaryFolder folder("archive-bench");
    static const std::filesystem::path file = [] {
        if (const char* named = std::getenv("SCROLLWISE_ARCHIVE_FILE")) {
            return std::filesystem::path(named);
        }
        writeArchive(folder / "archive.sqlite");
        return folder / "archive.sqlite";
    }();
    static const std::unique_ptr<archive::Database> database = archive::openArchiveForReading(file);
    return *database;
}

void search(benchmark::State& state, const char* query) {
    if (!haveCorpus(state)) {
        return;
    }
    archive::Database& database = searchArchive();
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = archive::searchArchive(database, {query, {}, {}, {}, {}, 50}).hits.size();
    }
    state.counters["hits"] = static_cast<double>(hits);
}

double percentile95(const std::vector<double>& values) {
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    return sorted.empty() ? 0
                          : sorted[static_cast<std::size_t>(0.95 * static_cast<double>(sorted.size() - 1))];
}

#define SEARCH_BENCHMARK(name, query)            \
    BENCHMARK_CAPTURE(search, name, query)       \
        ->Unit(benchmark::kMillisecond)          \
        ->Iterations(1)                          \
        ->Repetitions(40)                        \
        ->ComputeStatistics("p95", percentile95) \
        ->ReportAggregatesOnly(true)

SEARCH_BENCHMARK(word, "coffee");
SEARCH_BENCHMARK(phrase, "\"join us\"");
SEARCH_BENCHMARK(from_and_word, "from:alice coffee");

std::uint64_t bytesBelow(const std::filesystem::path& folder) {
    std::uint64_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            bytes += entry.file_size();
        }
    }
    return bytes;
}

// The whole site of the archive: every channel's document, the search index, the index page.
void BM_BuildSite(benchmark::State& state) {
    if (!haveCorpus(state)) {
        return;
    }
    const sw::testing::TemporaryFolder folder("site-bench");
    writeArchive(folder / "archive.sqlite");
    const char* keep = std::getenv("SCROLLWISE_SITE_KEEP");
    const std::filesystem::path site = keep != nullptr ? std::filesystem::path(keep) : folder / "site";
    for (auto _ : state) {
        archive::buildSite({folder / "archive.sqlite", site, "", ""}, {}, nullptr);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(pagesPerChannel() * PAGE) *
                            channelCount());
    state.counters["index_MB"] = static_cast<double>(bytesBelow(site / "search")) / 1e6;
    state.counters["site_MB"] = static_cast<double>(bytesBelow(site)) / 1e6;
}
BENCHMARK(BM_BuildSite)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
