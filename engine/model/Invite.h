#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace sw::model {

// Discord's invite record as "/invites/{code}" answers it.
struct Invite {
    struct Guild {
        std::optional<std::string> id;
        std::optional<std::string> name;
        std::optional<std::string> icon;
    };
    struct Channel {
        std::optional<std::string> id;
        std::optional<std::string> name;
        std::optional<std::int64_t> type;
        std::optional<std::string> icon;
    };

    std::optional<std::string> code;
    std::optional<Guild> guild;
    std::optional<Channel> channel;
};

// An invite as the documents show it, built from an Invite by the export job.
struct NormalizedInvite {
    struct Guild {
        std::string id;
        std::string name;
        std::string iconUrl;
    };
    struct Channel {
        std::string id;
        std::string name;
        bool isDirect = false;
        std::string iconUrl;
    };

    std::string code;
    Guild guild;
    std::optional<Channel> channel;
};

}  // namespace sw::model
