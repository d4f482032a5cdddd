/*
 * Turns a failed status into one user-facing text: fixed wording for 401, 403, 404 and 429, a text
 * naming the status for any 5xx, otherwise the body detail, otherwise the bare status.
 */
#include "engine/discord/DiscordApiError.h"

namespace sw::discord {

std::string describeStatus(int status, std::string_view detail) {
    switch (status) {
        case 401:
            return "Token 无效或已过期。";
        case 403:
            return "没有访问该资源的权限。";
        case 404:
            return "找不到对应的资源。";
        case 429:
            return "请求过于频繁，已被限流。";
        default:
            break;
    }
    if (status >= 500) {
        return "Discord 服务异常（" + std::to_string(status) + "）。";
    }
    if (!detail.empty()) {
        return "请求失败：" + std::string(detail);
    }
    return "请求失败（" + std::to_string(status) + "）。";
}

}  // namespace sw::discord
