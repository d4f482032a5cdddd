/*
 * Shows export progress on a stdio stream. On a terminal it redraws a block in place with ANSI
 * escapes: one line per running channel plus an overall line. Those redraws happen at most every
 * 150 ms, except when a channel finishes. Elsewhere it prints one plain line per finished channel.
 * update and finish lock the mutex; redraw expects the caller to hold it.
 */
#include "cli/ExportProgressView.h"

#include <unistd.h>

#include <cmath>

#include "cli/TerminalText.h"

namespace sw::cli {

namespace {

constexpr int BAR_WIDTH = 24;
constexpr std::chrono::milliseconds REDRAW_INTERVAL{150};

std::string bar(double fraction) {
    // The fraction is clamped to [0, 1] before scaling: 0.5 gives 12 '#' and 12 '-', and 1.7 gives
    // a full bar.
    const int filled = static_cast<int>(std::lround(std::clamp(fraction, 0.0, 1.0) * BAR_WIDTH));
    return "[" + std::string(static_cast<std::size_t>(filled), '#') +
           std::string(static_cast<std::size_t>(BAR_WIDTH - filled), '-') + "]";
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

ExportProgressView::ExportProgressView(std::FILE* out)
    : out_(out), terminal_(::isatty(::fileno(out)) != 0), started_(std::chrono::steady_clock::now()) {}

std::string ExportProgressView::line(const std::string& name, double fraction, std::uint64_t messages,
                                     double seconds) const {
    char figures[96];
    std::snprintf(figures, sizeof figures, " %5.1f%%  %llu messages  %.0f/s", fraction * 100,
                  static_cast<unsigned long long>(messages),
                  seconds > 0 ? static_cast<double>(messages) / seconds : 0.0);
    // Names longer than 40 bytes are cut to 39 bytes plus an ellipsis.
    std::string shown = name.size() > 40 ? name.substr(0, 39) + "…" : name;
    return bar(fraction) + figures + "  " + shown;
}

void ExportProgressView::update(const exporter::ExportProgress& progress) {
    std::lock_guard lock(mutex_);
    if (progress.channelFinished) {
        running_.erase(progress.channelId);
        finishedMessages_ += progress.channelMessages;
        if (terminal_) {
            redraw(progress.percent);
        } else {
            std::fprintf(out_, "%s (%zu/%zu): %llu messages\n",
                         visibleOnTerminal(progress.channelName).c_str(), progress.channelsFinished,
                         progress.channelsTotal, static_cast<unsigned long long>(progress.channelMessages));
            std::fflush(out_);
        }
        return;
    }
    // operator[] creates the entry on first sight; an empty name marks that case, so the start
    // time is taken only once.
    Channel& channel = running_[progress.channelId];
    if (channel.name.empty()) {
        channel.name = visibleOnTerminal(progress.channelName);
        channel.started = std::chrono::steady_clock::now();
    }
    channel.fraction = progress.channelFraction;
    channel.messages = progress.channelMessages;
    // Throttled to one redraw per 150 ms; a finished channel redraws at once above.
    if (terminal_ && std::chrono::steady_clock::now() - lastDraw_ >= REDRAW_INTERVAL) {
        redraw(progress.percent);
    }
}

void ExportProgressView::redraw(double percent) {
    lastDraw_ = std::chrono::steady_clock::now();
    std::string frame;
    // Moves up over each line of the previous frame, clearing it, so the new frame replaces the
    // old one.
    for (std::size_t i = 0; i < drawnLines_; ++i) {
        frame += "\033[1A\033[2K";  // up one line and clear it
    }
    std::uint64_t messages = finishedMessages_;
    for (const auto& [id, channel] : running_) {
        frame += line(channel.name, channel.fraction, channel.messages, secondsSince(channel.started)) + "\n";
        messages += channel.messages;
    }
    frame += line("overall", percent / 100, messages, secondsSince(started_)) + "\n";
    // Recorded so the next redraw or finish knows how many lines to erase.
    drawnLines_ = running_.size() + 1;
    std::fputs(frame.c_str(), out_);
    std::fflush(out_);
}

void ExportProgressView::finish() {
    std::lock_guard lock(mutex_);
    if (terminal_) {
        std::string clear;
        // Erases the whole block and resets the count, leaving no progress lines on screen.
        for (std::size_t i = 0; i < drawnLines_; ++i) {
            clear += "\033[1A\033[2K";
        }
        std::fputs(clear.c_str(), out_);
        std::fflush(out_);
        drawnLines_ = 0;
    }
}

}  // namespace sw::cli
