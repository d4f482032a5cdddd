/*
 * Implements the site subcommand: it fills archive::SiteOptions from the command line and runs
 * archive::buildSite under an InterruptWatch, so Ctrl-C cancels it. buildSite reports progress
 * through a callback into SiteProgressView, which writes to stderr. The view is cleared before any
 * closing message. A cancelled build returns 130, any other MessageError returns 2, and success
 * returns 0.
 */
#include "cli/SiteCommand.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>

#include "cli/InterruptWatch.h"
#include "cli/TerminalLanguage.h"
#include "cli/TerminalText.h"
#include "engine/archive/site/SiteBuilder.h"
#include "engine/messages/MessageError.h"

namespace sw::cli {
namespace {

struct SiteCommandOptions {
    std::string archive;
    std::string output;
    std::string locale;
    std::string partition;
    std::string theme = "dark";
};

// Shows the build's progress on standard error: one line redrawn a few times a second on a
// terminal, else a line each time another channel is done.
class SiteProgressView {
  public:
    SiteProgressView() : terminal_(::isatty(STDERR_FILENO) != 0) {}

    // On a terminal, redraws are at least 150 ms apart except for the final one at fraction 1.
    // Elsewhere a line is printed only when the done count or the rendered state changes. Once
    // done equals a nonzero total, the label switches from the done/total count to the indexing
    // message.
    void update(double fraction, std::size_t done, std::size_t total) {
        const auto now = std::chrono::steady_clock::now();
        const bool rendered = done == total && total > 0;
        if (terminal_) {
            if (now - lastDraw_ < std::chrono::milliseconds(150) && fraction < 1) {
                return;
            }
            lastDraw_ = now;
            // The carriage return plus erase-line sequence rewrites the single status line in
            // place.
            std::fprintf(stderr, "\r\x1b[K%s  %3.0f%%", label(rendered, done, total).c_str(), fraction * 100);
        } else if (done != lastDone_ || rendered != lastRendered_) {
            std::fprintf(stderr, "%s\n", label(rendered, done, total).c_str());
        }
        lastDone_ = done;
        lastRendered_ = rendered;
        std::fflush(stderr);
    }

    void finish() const {
        if (terminal_) {
            std::fprintf(stderr, "\r\x1b[K");
        }
    }

  private:
    static std::string label(bool rendered, std::size_t done, std::size_t total) {
        return rendered ? inTerminalLanguage(messages::Message("site.indexing"))
                        : inTerminalLanguage(messages::Message(
                              "site.progress",
                              {{"done", std::to_string(done)}, {"total", std::to_string(total)}}));
    }

    bool terminal_;
    std::chrono::steady_clock::time_point lastDraw_{};
    // Starts at the largest size_t, so the first update, even with done 0, prints a line.
    std::size_t lastDone_ = static_cast<std::size_t>(-1);
    bool lastRendered_ = false;
};

int runSiteCommand(const SiteCommandOptions& o) {
    archive::SiteOptions options;
    options.archive = o.archive;
    options.outputDirectory = o.output;
    // An empty --locale falls back to the environment's locale.
    options.locale = o.locale.empty() ? documentLocaleOfEnvironment() : o.locale;
    options.partitionLimit = o.partition;
    // Anything but "light" gives Dark; the option's check allows only dark and light.
    options.theme = o.theme == "light" ? exporter::HtmlTheme::Light : exporter::HtmlTheme::Dark;
    const auto say = [](const messages::Message& message) {
        std::fprintf(stderr, "%s\n", visibleOnTerminal(inTerminalLanguage(message)).c_str());
    };
    SiteProgressView view;
    discord::Cancellation cancellation;
    try {
        // Scoped inside the try, so the watch's thread is joined and the default handlers restored
        // before a catch handler runs.
        InterruptWatch watch(cancellation);
        archive::buildSite(
            options,
            [&view](double fraction, std::size_t done, std::size_t total) {
                view.update(fraction, done, total);
            },
            &cancellation);
    } catch (const messages::MessageError& error) {
        view.finish();
        say(messages::Message("cli.error", {{"text", error.message()}}));
        // Only the cancellation error type gives 130; every other MessageError, including other
        // failures, gives 2.
        return dynamic_cast<const discord::OperationCancelled*>(&error) != nullptr ? 130 : 2;
    }
    view.finish();
    say(messages::Message("site.built", {{"folder", o.output}}));
    return 0;
}

}  // namespace

void addSiteCommand(CLI::App& app, int& status) {
    auto o = std::make_shared<SiteCommandOptions>();
    CLI::App* command =
        app.add_subcommand("site", "write a static site of an archive that opens from disk, with search");
    command
        ->add_option("archive", o->archive,
                     "the archive: its .sqlite file, or the folder holding archive.sqlite")
        ->required();
    command
        ->add_option("-o,--output", o->output,
                     "the site's folder: a new or empty folder, or an earlier site, which is replaced")
        ->required();
    command->add_option("--locale", o->locale,
                        "locale of dates, numbers and the site's texts, such as en-US (default: from LANG)");
    command->add_option(
        "-p,--partition", o->partition,
        "split each channel's document into parts of this many messages (100) or this size (10mb)");
    command->add_option("--theme", o->theme, "the documents' theme")
        ->check(CLI::IsMember({"dark", "light"}))
        ->capture_default_str();
    // Runs only when the site subcommand was given; the caller reads the status afterwards.
    command->callback([o, &status] { status = runSiteCommand(*o); });
}

}  // namespace sw::cli
