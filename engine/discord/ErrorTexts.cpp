/*
 * Maps a failed Discord read to a message key for two audiences: the screens through describeError
 * and export jobs through describeJobError. Both first look the kind up in one table and return
 * its fixed key. Only when the table leaves that key empty do they build one from the status, the
 * detail, the transport cause or the answer size limit. The same failure can therefore read
 * differently on screen and in a job: RateLimited has a fixed screen text but is reported by
 * status in a job.
 */
#include "engine/discord/ErrorTexts.h"

#include <string>

#include "engine/discord/ApiContext.h"

namespace sw::discord {

namespace {

// Messages that do not depend on the answer. An empty entry is one the functions below build.
struct KindTexts {
    DiscordErrorKind kind;
    std::string_view onScreen;
    std::string_view inJob;
};

// Holds one entry for each DiscordErrorKind, and textsOf scans it in order.
constexpr KindTexts TABLE[] = {
    {DiscordErrorKind::Unauthorized, "rest.unauthorized", "job.tokenError"},
    // A refused channel says so: the token itself is fine, and asking for another would mislead.
    {DiscordErrorKind::Forbidden, "rest.forbidden", "rest.forbidden"},
    {DiscordErrorKind::NotFound, "rest.notFound", "job.notFound"},
    {DiscordErrorKind::RateLimited, "rest.rateLimited", ""},
    {DiscordErrorKind::Server, "", ""},
    {DiscordErrorKind::Rejected, "", ""},
    {DiscordErrorKind::Transport, "", ""},
    {DiscordErrorKind::Malformed, "rest.unexpectedBody", "job.unreadableAnswer"},
    {DiscordErrorKind::TooLarge, "", ""},
    {DiscordErrorKind::Stalled, "rest.stalled", "job.stalled"},
    {DiscordErrorKind::InvalidId, "rest.invalidId", "rest.invalidId"},
};

const KindTexts& textsOf(DiscordErrorKind kind) {
    for (const KindTexts& entry : TABLE) {
        if (entry.kind == kind) {
            return entry;
        }
    }
    return TABLE[0];
}

// Whole mebibytes, rounded down: a limit of 33554432 bytes reads as "32 MiB", and any remainder
// under 1 MiB is dropped.
std::string limitInMiB() {
    return std::to_string(MAX_ANSWER_BYTES >> 20) + " MiB";
}

}  // namespace

messages::Message describeError(DiscordErrorKind kind, int status, std::string_view detail,
                                net::HttpFailureCause cause) {
    if (const std::string_view fixed = textsOf(kind).onScreen; !fixed.empty()) {
        return messages::Message(std::string(fixed));
    }
    switch (kind) {
        case DiscordErrorKind::Server:
            return messages::Message("rest.serverError", {{"status", std::to_string(status)}});
        case DiscordErrorKind::Transport:
            // The two failures a user can act on are said in their words; the HTTP client's own
            // description stands for the rest.
            if (cause == net::HttpFailureCause::TimedOut) {
                return messages::Message("rest.timedOut");
            }
            if (cause == net::HttpFailureCause::NotConnected) {
                return messages::Message("rest.notConnected");
            }
            return messages::plainMessage(std::string(detail));
        case DiscordErrorKind::TooLarge:
            return messages::Message("rest.tooLarge", {{"limit", limitInMiB()}});
        default:
            break;
    }
    // Only Rejected gets here: it is the one kind that has no fixed screen text and is not handled
    // by the switch. It shows the body when there is one, otherwise the status.
    if (!detail.empty()) {
        return messages::Message("rest.failedWithDetail", {{"detail", std::string(detail)}});
    }
    return messages::Message("rest.failedWithStatus", {{"status", std::to_string(status)}});
}

messages::Message describeJobError(const DiscordError& error, JobRead read) {
    if (const std::string_view fixed = textsOf(error.kind()).inJob; !fixed.empty()) {
        return messages::Message(std::string(fixed));
    }
    switch (error.kind()) {
        case DiscordErrorKind::Transport:
            return messages::plainMessage(error.detail());
        case DiscordErrorKind::TooLarge:
            return messages::Message("job.tooLarge", {{"limit", limitInMiB()}});
        default:
            break;
    }
    // Rejected, Server and RateLimited end here. A failed channel read gets one generic text,
    // while a failed page names the status, for example 503.
    return read == JobRead::Channel
               ? messages::Message("job.channelError")
               : messages::Message("job.apiError", {{"status", std::to_string(error.status())}});
}

}  // namespace sw::discord
