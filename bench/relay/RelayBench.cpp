// Memory and rate of one relayed 64 MiB answer (the relay's limit), from the request to the reply
// text that both bridges send: a Discord host served over HTTPS on 127.0.0.1 streams the body, with
// its length declared or in chunks of unknown total. peak_MiB is the most memory the process held
// beyond what it held before the call (resident set, whose peak the kernel resets per call).
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include "app/CommandTable.h"
#include "app/RelayCommand.h"
#include "engine/net/HttpClient.h"
#include "support/LocalServer.h"
#include "support/TestCertificates.h"

namespace {

constexpr std::size_t BODY_SIZE = std::size_t{64} << 20;
constexpr std::size_t PIECE = 64 * 1024;

bool sendPiece(std::size_t offset, httplib::DataSink& sink) {
    static const std::string piece(PIECE, 'x');
    return sink.write(piece.data(), std::min(PIECE, BODY_SIZE - offset));
}

struct Setup {
    sw::testing::TestCertificateAuthority authority;
    std::unique_ptr<sw::testing::LocalServer> server;
    std::unique_ptr<sw::net::HttpClient> client;
    sw::app::CommandTable table;
};

Setup& setup() {
    static Setup instance = [] {
        Setup s;
        const sw::testing::ServerIdentity identity = s.authority.issue({"DNS:cdn.discordapp.com"});
        auto routes = std::make_unique<httplib::SSLServer>(identity.certificate.get(), identity.key.get());
        routes->Get("/declared", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(BODY_SIZE, "application/octet-stream",
                                     [](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                         return sendPiece(offset, sink);
                                     });
        });
        routes->Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            auto sent = std::make_shared<std::size_t>(0);
            res.set_chunked_content_provider("application/octet-stream",
                                             [sent](std::size_t, httplib::DataSink& sink) {
                                                 if (*sent == BODY_SIZE) {
                                                     sink.done();
                                                     return true;
                                                 }
                                                 const bool ok = sendPiece(*sent, sink);
                                                 *sent += std::min(PIECE, BODY_SIZE - *sent);
                                                 return ok;
                                             });
        });
        s.server = std::make_unique<sw::testing::LocalServer>(std::move(routes));
        sw::net::HttpClient::Options options;
        options.proxy = sw::net::ProxySettings{};
        options.extraCaPem.push_back(s.authority.pem());
        options.resolveOverrides.push_back("cdn.discordapp.com:" + std::to_string(s.server->port()) +
                                           ":127.0.0.1");
        s.client = std::make_unique<sw::net::HttpClient>(options);
        // The arguments below are well formed; the table only has to turn the answer into the reply.
        s.table.add("http_request", {}, [client = s.client.get()](const boost::json::object& args) {
            return sw::app::relayHttpRequest(*client, args);
        });
        return s;
    }();
    return instance;
}

// The process's resident memory now and at its peak, in bytes.
struct Resident {
    std::size_t now = 0;
    std::size_t peak = 0;
};

Resident resident() {
    Resident r;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmRSS:"))
            r.now = std::stoul(line.substr(6)) * 1024;
        else if (line.starts_with("VmHWM:"))
            r.peak = std::stoul(line.substr(6)) * 1024;
    }
    return r;
}

void relayedAnswer(benchmark::State& state, const char* path) {
    Setup& s = setup();
    const std::string args = std::string(R"({"url":"https://cdn.discordapp.com:)") +
                             std::to_string(s.server->port()) + path +
                             R"(","method":"GET","headers":{},"bodyBase64":""})";
    double peak = 0;
    for (auto _ : state) {
        std::ofstream("/proc/self/clear_refs") << "5";  // the peak starts again from now
        const std::size_t before = resident().now;
        const std::string reply = s.table.call("http_request", args);
        if (reply.size() < BODY_SIZE || !reply.starts_with(R"({"ok":true)")) {
            state.SkipWithError(reply.substr(0, 300).c_str());
            break;
        }
        peak = std::max(peak, static_cast<double>(resident().peak - before));
    }
    state.counters["peak_MiB"] = peak / (1 << 20);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * BODY_SIZE));
}

}  // namespace

BENCHMARK_CAPTURE(relayedAnswer, DeclaredLength, "/declared")
    ->Name("Relay/Answer64MiB/DeclaredLength")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK_CAPTURE(relayedAnswer, Chunked, "/chunked")
    ->Name("Relay/Answer64MiB/Chunked")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

BENCHMARK_MAIN();
