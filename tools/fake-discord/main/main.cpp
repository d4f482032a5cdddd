// fake-discord: serves a world file or a synthetic world on 127.0.0.1 until SIGINT or SIGTERM.
#include <CLI/CLI.hpp>
#include <csignal>
#include <fstream>
#include <iostream>
#include <optional>
#include <vector>

#include "tools/fake-discord/FakeDiscord.h"

namespace {

std::string withCdnOrigin(std::string text) {
    const std::string placeholder = "{origin}";
    const std::string cdn = "https://cdn.discordapp.com";
    // The next search starts just past the inserted origin, so text that has already been replaced
    // is never scanned again.
    for (auto at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + cdn.size())) {
        text.replace(at, placeholder.size(), cdn);
    }
    return text;
}

using sw::fake::RateLimitConfig;

// Pairs a parsed option with the RateLimitConfig field it fills, so one loop can copy any field
// whose option was given.
template <typename T>
using Setting = std::pair<CLI::Option*, T RateLimitConfig::*>;

// The realistic numbers, or the plain defaults, with the options given on the command line on top.
RateLimitConfig rateLimits(bool realistic, const RateLimitConfig& given,
                           const std::vector<Setting<int>>& counts,
                           const std::vector<Setting<double>>& durations) {
    // The base is the realistic preset when --realistic-limits is set, otherwise a
    // default-constructed config.
    auto config = realistic ? RateLimitConfig::realistic() : RateLimitConfig{};
    // Only options that appeared on the command line (count() > 0) override the base, so the
    // defaults in `given` never overwrite the realistic numbers. For example, "--realistic-limits
    // --rate-reset 10" keeps every realistic count and sets only resetAfterSeconds to 10.
    for (const auto& [option, field] : counts) {
        if (option->count() > 0) {
            config.*field = given.*field;
        }
    }
    // The double fields need their own list because a pointer to a double member has a different
    // type from a pointer to an int member.
    for (const auto& [option, field] : durations) {
        if (option->count() > 0) {
            config.*field = given.*field;
        }
    }
    return config;
}

}  // namespace

// Returns 0 after a dump or a signalled stop. It returns 1 when the world cannot be loaded, the
// request log cannot be opened or any exception escapes, and 2 when no world source is given.
// CLI11_PARSE returns its own code for bad arguments.
int main(int argc, char** argv) {
    CLI::App app{
        "fake-discord: a local stand-in for Discord's REST API and CDN, for tests and demonstrations"};
    std::string worldFile;
    // Optional, so an absent option can be told apart from "--synthetic 0", which the check
    // allows.
    std::optional<int> synthetic;
    int channels = 1;
    unsigned seed = 1;
    int port = 0;
    std::optional<int> dump;
    // ExistingFile rejects a missing path during parsing, before any world is read.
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
    bool realisticLimits = false;
    app.add_flag(
        "--realistic-limits", realisticLimits,
        "Emulate Discord's rate limits as the realistic benchmarks meet them (5 per 5 s per route, 50 per "
        "second, shared and edge 429s); the options below change the numbers");
    // Collects every rate-limit option, but rateLimits applies only the ones actually given.
    sw::fake::RateLimitConfig given;
    auto* limitOption =
        app.add_option("--rate-limit", given.limit, "Emulate per-route limits: requests per window")
            ->check(CLI::PositiveNumber);
    auto* memberLimitOption =
        app.add_option("--member-limit", given.memberLimit,
                       "Requests per window on the member route (/guilds/{id}/members/{user}); default: "
                       "--rate-limit's")
            ->check(CLI::PositiveNumber);
    auto* resetOption =
        app.add_option("--rate-reset", given.resetAfterSeconds, "Length of a rate-limit window in seconds")
            ->check(CLI::PositiveNumber);
    auto* globalOption = app.add_option("--global-limit", given.globalLimit,
                                        "Requests per second per token before a global 429")
                             ->check(CLI::NonNegativeNumber);
    auto* sharedOption =
        app.add_option("--shared-every", given.sharedEvery,
                       "Every Nth request to one resource gets a 429 of scope shared (0 = none)")
            ->check(CLI::NonNegativeNumber);
    auto* sharedRetryOption = app.add_option("--shared-retry-after", given.sharedRetryAfterSeconds,
                                             "retry_after of a shared 429 in seconds")
                                  ->check(CLI::NonNegativeNumber);
    auto* edgeOption = app.add_option("--edge-every", given.edgeEvery,
                                      "Every Nth 429 comes from the edge network, without a body (0 = none)")
                           ->check(CLI::NonNegativeNumber);
    auto* invalidOption =
        app.add_option("--invalid-limit", given.invalidRequestLimit,
                       "401, 403 and 429 answers per token before a warning on standard error")
            ->check(CLI::PositiveNumber);
    auto* invalidWindowOption = app.add_option("--invalid-window", given.invalidRequestWindowSeconds,
                                               "Window of the invalid-request count in seconds")
                                    ->check(CLI::PositiveNumber);
    std::string requestLogFile;
    app.add_option("--request-log", requestLogFile,
                   "Append one line per request to FILE: seconds since start, status, 429 scope "
                   "(\"-\" for none, \"edge\" for the edge's), path");
    sw::fake::GatewayConfig gateway;
    app.add_flag("--refuse-gateway", gateway.refuse, "Refuse every WebSocket handshake of the gateway");
    app.add_option("--gateway-drop-at", gateway.dropAtRequest,
                   "Drop the gateway connection when the Nth member request arrives (once; 0 = never)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--gateway-member-limit", gateway.memberRequestLimit,
                   "Member requests per guild and connection per --gateway-member-window before RATE_LIMITED "
                   "(0 = none)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--gateway-member-window", gateway.memberRequestWindowSeconds,
                   "Window of --gateway-member-limit in seconds")
        ->check(CLI::PositiveNumber);
    app.add_flag("--gateway-requires-members-intent", gateway.requireMembersIntent,
                 "Close member requests of sessions without the GUILD_MEMBERS intent with 4014");
    bool unsignedAttachments = false;
    app.add_flag("--unsigned-attachments", unsignedAttachments,
                 "Serve attachment addresses unsigned and the CDN's attachments without a signature");
    // --world and --synthetic cannot be combined, and --dump-synthetic cannot be combined with
    // either one.
    worldOption->excludes(syntheticOption);
    dumpOption->excludes(worldOption)->excludes(syntheticOption);
    CLI11_PARSE(app, argc, argv);

    try {
        // The dump needs no world, so it is handled before the world-source check. It uses --seed
        // but ignores --channels.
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
        // Dereferencing `synthetic` is valid here because the check above returned whenever both
        // worldFile and synthetic were absent.
        auto world = worldFile.empty() ? sw::fake::World::synthetic(*synthetic, channels, seed)
                                       : sw::fake::World::fromFile(worldFile);

        // Block the stop signals before any thread starts so only sigwait below receives them.
        sigset_t stopSignals;
        sigemptyset(&stopSignals);
        sigaddset(&stopSignals, SIGINT);
        sigaddset(&stopSignals, SIGTERM);
        // Threads created later inherit this mask, so a stop signal stays pending for sigwait
        // instead of going to an arbitrary server thread.
        pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
        // Ignoring SIGPIPE keeps the process alive when a client closes its connection during a
        // write.
        std::signal(SIGPIPE, SIG_IGN);

        // Outlives the server, whose threads write to it.
        std::ofstream requestLog;
        sw::fake::FakeDiscord server(std::move(world));
        if (unsignedAttachments) {
            server.setSignedAttachments(false);
        }
        // Rebuilds the config from the preset or the defaults, then overlays only the options the
        // user typed.
        auto limits = rateLimits(realisticLimits, given,
                                 {{limitOption, &RateLimitConfig::limit},
                                  {memberLimitOption, &RateLimitConfig::memberLimit},
                                  {globalOption, &RateLimitConfig::globalLimit},
                                  {sharedOption, &RateLimitConfig::sharedEvery},
                                  {edgeOption, &RateLimitConfig::edgeEvery},
                                  {invalidOption, &RateLimitConfig::invalidRequestLimit}},
                                 {{resetOption, &RateLimitConfig::resetAfterSeconds},
                                  {sharedRetryOption, &RateLimitConfig::sharedRetryAfterSeconds},
                                  {invalidWindowOption, &RateLimitConfig::invalidRequestWindowSeconds}});
        // Limits are enforced with --realistic-limits, with --rate-limit, or when the resulting
        // globalLimit is positive, as with "--global-limit 50" alone. Options such as --rate-reset
        // or --shared-every have no effect by themselves.
        limits.enabled = realisticLimits || limitOption->count() > 0 || limits.globalLimit > 0;
        server.setRateLimits(limits);
        server.configureGateway(gateway);
        // Nothing here reads the in-memory request log (--request-log writes requests out): keep none.
        server.setRequestLogLimit(0);
        server.onWarning(
            [](const std::string& warning) { std::cerr << "fake-discord: warning: " << warning << '\n'; });
        if (!requestLogFile.empty()) {
            // Opened in append mode, so lines from earlier runs are kept.
            requestLog.open(requestLogFile, std::ios::app);
            if (!requestLog) {
                std::cerr << "fake-discord: cannot write the request log " << requestLogFile << '\n';
                return 1;
            }
            // Log times are measured on the steady clock from this moment, just before the server
            // starts.
            const auto started = std::chrono::steady_clock::now();
            server.onRequest([&requestLog, started](const sw::fake::LoggedRequest& request) {
                // Uses the server's own scope when it has one. A 429 without a scope is labelled
                // "edge", and every other answer is labelled "-".
                const std::string scope = !request.limitScope.empty() ? request.limitScope
                                          : request.status == 429     ? "edge"
                                                                      : "-";
                // std::endl flushes each line, so the file can be read while the server runs. The
                // lambda holds requestLog by reference, which stays valid because the stream
                // outlives the server.
                requestLog << std::chrono::duration<double>(request.at - started).count() << ' '
                           << request.status << ' ' << scope << ' ' << request.path << std::endl;
            });
        }
        server.start(port);
        // The origin and the media origin are printed on two lines, so a caller that passed port 0
        // can learn the port that was actually chosen.
        std::cout << server.origin() << '\n' << server.mediaOrigin() << std::endl;
        int received = 0;
        // Blocks until SIGINT or SIGTERM arrives, which works because both signals were blocked
        // above.
        sigwait(&stopSignals, &received);
        // The server stops before the flush, so no server thread can still be writing to the log.
        server.stop();
        requestLog.flush();
    } catch (const sw::fake::WorldError& error) {
        std::cerr << "fake-discord: " << error.what() << '\n';
        return 1;
    } catch (const std::exception& error) {
        std::cerr << "fake-discord: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
