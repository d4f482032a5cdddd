#include "engine/discord/ErrorTexts.h"

#include "engine/discord/ApiContext.h"

namespace sw::discord {

namespace {

// Texts that do not depend on the answer. An empty entry is one the functions below build.
struct KindTexts {
    DiscordErrorKind kind;
    std::string_view onScreen;
    std::string_view inJob;
};

constexpr KindTexts TABLE[] = {
    {DiscordErrorKind::Unauthorized, "Token 无效或已过期。", JOB_TOKEN_ERROR},
    // A refused channel says so: the token itself is fine, and asking for another would mislead.
    {DiscordErrorKind::Forbidden, "没有访问该资源的权限。", "没有访问该资源的权限。"},
    {DiscordErrorKind::NotFound, "找不到对应的资源。", JOB_NOT_FOUND_ERROR},
    {DiscordErrorKind::RateLimited, "请求过于频繁，已被限流。", ""},
    {DiscordErrorKind::Server, "", ""},
    {DiscordErrorKind::Rejected, "", ""},
    {DiscordErrorKind::Transport, "", ""},
    {DiscordErrorKind::Malformed, "Discord 返回的数据格式不正确。", JOB_UNREADABLE_ANSWER},
    {DiscordErrorKind::TooLarge, "", ""},
    {DiscordErrorKind::Stalled, "Discord 返回的消息页没有向前推进，已停止读取该频道，请稍后重试。",
     "Discord API error: a page of messages did not move past the previous one, so the channel's "
     "export stopped. Try again later."},
    {DiscordErrorKind::InvalidId, "ID 格式不正确（应为数字）。", "ID 格式不正确（应为数字）。"},
};

const KindTexts& textsOf(DiscordErrorKind kind) {
    for (const KindTexts& entry : TABLE) {
        if (entry.kind == kind) {
            return entry;
        }
    }
    return TABLE[0];
}

std::string limitInMiB() {
    return std::to_string(MAX_ANSWER_BYTES >> 20) + " MiB";
}

}  // namespace

std::string describeError(DiscordErrorKind kind, int status, std::string_view detail) {
    if (const std::string_view fixed = textsOf(kind).onScreen; !fixed.empty()) {
        return std::string(fixed);
    }
    switch (kind) {
        case DiscordErrorKind::Server:
            return "Discord 服务异常（" + std::to_string(status) + "）。";
        case DiscordErrorKind::Transport:
            return std::string(detail);
        case DiscordErrorKind::TooLarge:
            return "Discord 返回的数据超过 " + limitInMiB() + "，已停止读取。";
        default:
            break;
    }
    if (!detail.empty()) {
        return "请求失败：" + std::string(detail);
    }
    return "请求失败（" + std::to_string(status) + "）。";
}

std::string describeJobError(const DiscordError& error, JobRead read) {
    if (const std::string_view fixed = textsOf(error.kind()).inJob; !fixed.empty()) {
        return std::string(fixed);
    }
    switch (error.kind()) {
        case DiscordErrorKind::Transport:
            return error.detail();
        case DiscordErrorKind::TooLarge:
            return std::string(JOB_API_ERROR) + "the answer is larger than the limit of " + limitInMiB();
        default:
            break;
    }
    return read == JobRead::Channel ? std::string(JOB_CHANNEL_ERROR)
                                    : std::string(JOB_API_ERROR) + std::to_string(error.status());
}

}  // namespace sw::discord
