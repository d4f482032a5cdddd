// Requests per second of the shared HTTP client fetching 100-message pages from fake-discord on
// loopback: one caller, then 4 and 16 callers sharing the one client.
#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "engine/net/HttpClient.h"
#include "tools/fake-discord/FakeDiscord.h"

namespace {

struct Setup {
    std::unique_ptr<sw::fake::FakeDiscord> server;
    std::unique_ptr<sw::net::HttpClient> client;
    sw::net::HttpRequest page;
};

// The channel must be a non-thread channel holding at least 100 messages, so every limit=100
// request returns a full page. Without one, the throw aborts setup.
std::string firstTextChannel(const sw::fake::World& world) {
    for (const auto& [id, channel] : world.data().channels)
        if (!channel.thread && channel.messages->size() >= 100)
            return id;
    throw std::runtime_error("the synthetic world has no channel of 100 messages");
}

// Static initialisation runs once even when several benchmark threads call setup() at once. The 4
// and 16 callers therefore share one server and one client.
Setup& setup() {
    static Setup instance = [] {
        Setup s;
        sw::fake::World world = sw::fake::World::synthetic(1000);
        const std::string channel = firstTextChannel(world);
        s.server = std::make_unique<sw::fake::FakeDiscord>(std::move(world));
        s.server->start();
        sw::net::HttpClient::Options options;
        options.proxy = sw::net::ProxySettings{};  // loopback only, whatever the environment says
        s.client = std::make_unique<sw::net::HttpClient>(options);
        s.page.url = s.server->origin() + "/api/v10/channels/" + channel + "/messages?limit=100";
        s.page.headers = {{"Authorization", "user-token"}};
        return s;
    }();
    return instance;
}

void pageGets(benchmark::State& state) {
    Setup& s = setup();
    std::size_t bytes = 0;
    for (auto _ : state) {
        // A transport failure reports result.error. A reply other than 200 reports "unexpected
        // status". Either one ends this thread's loop.
        const sw::net::HttpResult result = s.client->perform(s.page);
        if (!result.ok() || result.response->status != 200) {
            state.SkipWithError(result.ok() ? "unexpected status" : result.error.c_str());
            break;
        }
        bytes += result.response->body.size();
    }
    // Each thread reports its own iteration count, and the library sums them across threads for
    // items_per_second.
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    // Only thread 0 clears the server's request log, so the log does not grow from one run to the
    // next.
    if (state.thread_index() == 0)
        s.server->clearRequests();
}

}  // namespace

// items_per_second is requests per second over all callers.
BENCHMARK(pageGets)->Name("HttpClient/Page100Gets")->Threads(1)->Threads(4)->Threads(16)->UseRealTime();

BENCHMARK_MAIN();
