#include "cli/ServeCommand.h"

#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

#include "app/AppCommands.h"
#include "app/AtomicFile.h"
#include "app/FileSecretStore.h"
#include "cli/AccountOptions.h"
#include "cli/TerminalLanguage.h"
#include "cli/serve/BridgeServer.h"
#include "cli/serve/HeadlessPlatformServices.h"
#include "cli/serve/ServerSentEvents.h"
#include "engine/net/HttpClient.h"

namespace sw::cli {
namespace {

struct ServeOptions {
    int port = 0;
    std::string discordOrigin;
};

// Ctrl-C and SIGTERM end the server cleanly: a thread waits for them instead of a handler
// doing work inside signal context.
int waitForStopSignal() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    int received = 0;
    sigwait(&signals, &received);
    return received;
}

int serve(const ServeOptions& options) {
    // Block the stop signals in every thread before any is started; the waiting thread takes them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    discord::Endpoints endpoints;
    if (!options.discordOrigin.empty()) {
        try {
            endpoints = loopbackEndpoints(options.discordOrigin);
        } catch (const UsageError& error) {
            std::cerr << "scrollwise-cli serve: " << error.what() << "\n";
            return 2;
        }
    }
    std::unique_ptr<net::HttpClient> http;
    try {
        http = std::make_unique<net::HttpClient>();
    } catch (const std::exception& e) {
        std::cerr << inTerminalLanguage(messages::Message("cli.httpClientFailed", {{"detail", e.what()}}))
                  << "\n";
        return 1;
    }
    serve::HeadlessPlatformServices platform;
    app::FileSecretStore secrets(app::FileSecretStore::defaultFile());
    serve::ServerSentEvents events;
    const app::CommandTable commands =
        app::buildCommandTable(app::AppServices{*http, platform, secrets, events, endpoints});

    serve::BridgeServer server(commands, events, serve::BridgeServer::newSecret());
    if (!server.bind(options.port)) {
        std::cerr << "scrollwise-cli serve: cannot listen on 127.0.0.1:" << options.port
                  << " (is the port in use? choose another with --port)\n";
        return 1;
    }
    std::cout << "Scrollwise is running. Open this address in a browser on this computer:\n"
              << "  " << server.pageUrl() << "\n"
              << "Press Ctrl-C to stop.\n"
              << std::flush;

    std::thread stopper([&server] {
        waitForStopSignal();
        server.stop();
    });
    const bool finished = server.run();
    // The server may also have stopped on its own; wake the waiting thread so it can end.
    if (stopper.joinable()) {
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    }
    // Downloads cut short by the stop leave no temporary files in the user's folders.
    app::AtomicFile::discardUnfinished();
    if (!finished) {
        // Commands still running hold the HTTP client and the table; leave without tearing them down.
        std::cout << std::flush;
        std::_Exit(0);
    }
    return 0;
}

}  // namespace

void addServeCommand(CLI::App& app, int& status) {
    auto options = std::make_shared<ServeOptions>();
    CLI::App* command =
        app.add_subcommand("serve", "Serve the Scrollwise page and its commands on 127.0.0.1");
    command->add_option("--port", options->port, "Port to listen on (default: any free port)")
        ->check(CLI::Range(0, 65535));
    command->add_option("--discord-origin", options->discordOrigin,
                        "talk to a Discord test server on this computer, e.g. http://127.0.0.1:8123");
    command->final_callback([options, &status] { status = serve(*options); });
}

}  // namespace sw::cli
