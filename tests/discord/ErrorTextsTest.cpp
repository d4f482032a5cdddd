/*
 * Checks, for each DiscordErrorKind, two kinds of text. One is the on-screen text that what()
 * returns. The other is the export text that describeJobError gives after asWritten renders it,
 * once for a channel read and once for a message-page read. Each row builds the error from a kind,
 * an HTTP status and a detail string, so the table also fixes which kinds put the status or the
 * detail into their text and which ignore both.
 */
#include <gtest/gtest.h>

#include "engine/discord/ErrorTexts.h"
#include "engine/messages/MessageCatalogue.h"

using sw::discord::DiscordError;
using sw::discord::DiscordErrorKind;
using sw::discord::JobRead;

// The two Rejected rows show both on-screen forms. With a detail, the body is quoted (the 400
// row); with an empty detail, the status is shown instead (the 302 row). For the rate-limit,
// server and rejected kinds, a channel read gets one fixed sentence, while a page read names the
// status.
TEST(ErrorTexts, EveryKindHasItsScreenTextAndItsExportText) {
    struct Case {
        DiscordErrorKind kind;
        int status;
        const char* detail;
        const char* onScreen;
        const char* channelRead;
        const char* pageRead;
    } cases[] = {
        {DiscordErrorKind::Unauthorized, 401, R"({"message": "401: Unauthorized", "code": 0})",
         "Token 无效或已过期。", "Authentication token is invalid.", "Authentication token is invalid."},
        // A refused channel says that access is refused, not that the token is wrong.
        {DiscordErrorKind::Forbidden, 403, "", "没有访问该资源的权限。", "没有访问该资源的权限。",
         "没有访问该资源的权限。"},
        {DiscordErrorKind::NotFound, 404, "whatever", "找不到对应的资源。",
         "A channel with the provided ID was not found.", "A channel with the provided ID was not found."},
        {DiscordErrorKind::RateLimited, 429, "", "请求过于频繁，已被限流。", "Failed to fetch channel info",
         "Discord API error: 429"},
        {DiscordErrorKind::Server, 502, "oops", "Discord 服务异常（502）。", "Failed to fetch channel info",
         "Discord API error: 502"},
        {DiscordErrorKind::Rejected, 400, R"({"message": "Invalid Form Body"})",
         R"(请求失败：{"message": "Invalid Form Body"})", "Failed to fetch channel info",
         "Discord API error: 400"},
        {DiscordErrorKind::Rejected, 302, "", "请求失败（302）。", "Failed to fetch channel info",
         "Discord API error: 302"},
        {DiscordErrorKind::Transport, 0, "Connection refused", "Connection refused", "Connection refused",
         "Connection refused"},
        {DiscordErrorKind::Malformed, 200, "", "Discord 返回的数据格式不正确。",
         "Discord API error: the answer could not be read",
         "Discord API error: the answer could not be read"},
        {DiscordErrorKind::TooLarge, 200, "", "Discord 返回的数据超过 32 MiB，已停止读取。",
         "Discord API error: the answer is larger than the limit of 32 MiB",
         "Discord API error: the answer is larger than the limit of 32 MiB"},
        {DiscordErrorKind::InvalidId, 0, "", "ID 格式不正确（应为数字）。", "ID 格式不正确（应为数字）。",
         "ID 格式不正确（应为数字）。"},
    };
    for (const auto& c : cases) {
        // Two rows share the Rejected kind, so failures are labelled by the expected screen text
        // rather than by the kind.
        SCOPED_TRACE(c.onScreen);
        // In these rows only Rejected and Transport carry the detail into their text; the JSON
        // body given to Unauthorized and the "whatever" and "oops" details leave the other texts
        // unchanged.
        const DiscordError error(c.kind, c.status, c.detail);
        EXPECT_STREQ(error.what(), c.onScreen);
        EXPECT_EQ(sw::messages::asWritten(describeJobError(error, JobRead::Channel)), c.channelRead);
        EXPECT_EQ(sw::messages::asWritten(describeJobError(error, JobRead::MessagePage)), c.pageRead);
    }
}
