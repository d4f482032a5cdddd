/*
 * These cases check the message describeStatus picks for each status and detail: fixed texts for
 * 401, 403, 404 and 429, the status number for 5xx, the detail for other statuses when it is
 * non-empty, and the status number otherwise.
 */
#include <gtest/gtest.h>

#include "engine/discord/DiscordApiError.h"

using sw::discord::describeStatus;

TEST(DescribeStatus, FirstMatchingRuleGivesTheMessage) {
    struct Case {
        int status;
        const char* detail;
        const char* expected;
    } cases[] = {
        {401, R"({"message": "401: Unauthorized", "code": 0})", "Token 无效或已过期。"},
        {403, "", "没有访问该资源的权限。"},
        {404, "whatever", "找不到对应的资源。"},
        {429, "", "请求过于频繁，已被限流。"},
        {500, "oops", "Discord 服务异常（500）。"},
        {502, "", "Discord 服务异常（502）。"},
        {400, R"({"message": "Invalid Form Body"})", R"(请求失败：{"message": "Invalid Form Body"})"},
        {400, "", "请求失败（400）。"},
        {302, "", "请求失败（302）。"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(describeStatus(c.status, c.detail), c.expected) << c.status;
    }
}
