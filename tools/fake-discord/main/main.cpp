// fake-discord: serves a world file or a synthetic world on 127.0.0.1 until SIGINT or SIGTERM.
#include <CLI/CLI.hpp>
#include <csignal>
#include <iostream>
#include <optional>

#include "tools/fake-discord/FakeDiscord.h"

namespace {

std::string withCdnOrigin(std::string text) {
    const std::string placeholder = "{origin}";
    const std::string cdn = "https://cdn.discordapp.com";
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + cdn.size())) {
        text.replace(at, placeholder.size(), cdn);
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "fake-discord: a local stand-in for Discord's REST API and CDN, for tests and demonstrations"};
    std::string worldFile;
    std::optional<int> synthetic;
    int channels = 1;
    unsigned seed = 1;
    int port = 0;
    std::optional<int> dump;
    sw::fake::RateLimitConfig limits;
    auto* worldOption =
        app.add_option("--world", worldFile, "World file (JSON) to serve")->check(CLI::ExistingFile);
    auto* syntheticOption =
        app.add_option("--synthetic", synthetic, "Serve a generated world with N messages per channel")
            ->check(CLI::NonNegativeNumber);
    app.add_option("--channels", channels, "Text channels of the generated world")
        ->check(CLI::PositiveNumber);
    app.add_option("--seed", seed, "Seed of the generated world");
    app.add_option("--port", port, "Port on 127.0.0.1 (0 = any free port)")->check(CLI::Range(0, 65535));
    auto* dumpOption =
        app.add_option("--dump-synthetic", dump, "Print N generated messages as one JSON array and exit")
            ->check(CLI::NonNegativeNumber);
    auto* limitOption =
        app.add_option("--rate-limit", limits.limit, "Emulate per-route limits: requests per window")
            ->check(CLI::PositiveNumber);
    app.add_option("--rate-reset", limits.resetAfterSeconds, "Length of a rate-limit window in seconds")
        ->check(CLI::PositiveNumber);
    app.add_option("--global-limit", limits.globalLimit, "Requests per second per token before a global 429")
        ->check(CLI::NonNegativeNumber);
    bool unsignedAttachments = false;
    app.add_flag("--unsigned-attachments", unsignedAttachments,
                 "Serve attachment addresses unsigned and the CDN's attachments without a signature");
    worldOption->excludes(syntheticOption);
    dumpOption->excludes(worldOption)->excludes(syntheticOption);
    CLI11_PARSE(app, argc, argv);

    try {
        if (dump) {
            std::cout << withCdnOrigin(
                             boost::json::serialize(sw::fake::World::syntheticMessages(*dump, seed)))
                      << '\n';
            return 0;
        }
        if (worldFile.empty() && !synthetic) {
            std::cerr << "fake-discord: give --world FILE or --synthetic N (see --help)\n";
            return 2;
        }
        auto world = worldFile.empty() ? sw::fake::World::synthetic(*synthetic, channels, seed)
                                       : sw::fake::World::fromFile(worldFile);

        // Block the stop signals before any thread starts so only sigwait below receives them.
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGINT);
        sigaddset(&stopSignals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
        std::signal(SIGPIPE, SIG_IGN);

        sw::fake::FakeDiscord server(std::move(world));
        if (unsignedAttachments) {
            server.setSignedAttachments(false);
        }
        limits.enabled = limitOption->count() > 0 || limits.globalLimit > 0;
        server.setRateLimits(limits);
        server.start(port);
        std::cout << server.origin() << std::endl;
        int received = 0;
        sigwait(&stopSignals, &received);
        server.stop();
    } catch (const sw::fake::WorldError& error) {
        std::cerr << "fake-discord: " << error.what() << '\n';
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "fake-discord: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
