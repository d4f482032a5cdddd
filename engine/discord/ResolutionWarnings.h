#pragma once

#include <string>
#include <string_view>

namespace sw::discord {

// The warnings of channel resolution, as the user reads them after an export.

inline std::string channelUnreachableWarning(std::string_view id, std::string_view reason) {
    return "频道 " + std::string(id) + " 无法访问：" + std::string(reason);
}

inline std::string categoryOutsideGuildWarning(std::string_view id) {
    return "分类 " + std::string(id) + " 不在服务器中，无法展开";
}

inline std::string emptyCategoryWarning(std::string_view name) {
    return "分类 " + std::string(name) + " 下没有可导出的频道";
}

inline std::string forumNotExportableWarning(std::string_view name) {
    return "论坛频道 " + std::string(name) + " 不能直接导出（其下线程需开启「线程包含模式」）";
}

inline std::string guildUnreachableWarning(std::string_view guildId, std::string_view reason) {
    return "服务器 " + std::string(guildId) + " 无法访问：" + std::string(reason);
}

}  // namespace sw::discord
