/*
 * Maps Discord's numeric channel and message types, and its textual embed types, to the names and
 * kinds documents use. Kind names come from the two tables, with the decimal number as a fallback.
 * The notification and known-type checks combine listed types with the range 1 to 18, and embed
 * kinds are looked up by a normalized type name.
 */
#include "engine/render/message/Kinds.h"

#include <algorithm>
#include <cctype>

#include "engine/text/Ascii.h"

namespace sw::render {

const std::map<std::int64_t, std::string_view> ChannelKindMap = {
    {0, "GuildTextChat"},       {1, "DirectTextChat"},   {2, "GuildVoiceChat"},   {3, "DirectGroupTextChat"},
    {4, "GuildCategory"},       {5, "GuildNews"},        {10, "GuildNewsThread"}, {11, "GuildPublicThread"},
    {12, "GuildPrivateThread"}, {13, "GuildStageVoice"}, {14, "GuildDirectory"},  {15, "GuildForum"},
};

// Gaps such as 13 and 30 have no name, so messageKindName shows them as numbers.
// isKnownMessageType still accepts 13 through its range.
const std::map<std::int64_t, std::string_view> MessageKindMap = {
    {0, "Default"},
    {1, "RecipientAdd"},
    {2, "RecipientRemove"},
    {3, "Call"},
    {4, "ChannelNameChange"},
    {5, "ChannelIconChange"},
    {6, "ChannelPinnedMessage"},
    {7, "GuildMemberJoin"},
    {8, "GuildBoost"},
    {9, "GuildBoostTier1"},
    {10, "GuildBoostTier2"},
    {11, "GuildBoostTier3"},
    {12, "ChannelFollowAdd"},
    {14, "GuildDiscoveryDisqualified"},
    {15, "GuildDiscoveryRequalified"},
    {16, "GuildDiscoveryGracePeriodInitialWarning"},
    {17, "GuildDiscoveryGracePeriodFinalWarning"},
    {18, "ThreadCreated"},
    {19, "Reply"},
    {20, "ChatInputCommand"},
    {21, "ThreadStarterMessage"},
    {22, "GuildInviteReminder"},
    {23, "ContextMenuCommand"},
    {24, "AutoModerationAction"},
    {25, "RoleSubscriptionPurchase"},
    {26, "InteractionPremiumUpsell"},
    {27, "StageStart"},
    {28, "StageEnd"},
    {29, "StageSpeaker"},
    {31, "StageTopic"},
    {32, "GuildApplicationPremiumSubscription"},
    {36, "GuildIncidentAlertModeEnabled"},
    {37, "GuildIncidentAlertModeDisabled"},
    {38, "GuildIncidentReportRaid"},
    {39, "GuildIncidentReportFalseAlarm"},
    {44, "PurchaseNotification"},
    {46, "PollResult"},
};

const std::map<std::string, EmbedKind, std::less<>> EMBED_KIND_BY_NAME = {
    {"rich", EmbedKind::Rich}, {"image", EmbedKind::Image}, {"video", EmbedKind::Video},
    {"gifv", EmbedKind::Gifv}, {"link", EmbedKind::Link},   {"pollresult", EmbedKind::PollResult},
};

namespace {

std::string nameIn(const std::map<std::int64_t, std::string_view>& names, std::int64_t type) {
    auto found = names.find(type);
    // An unknown type gives its decimal text, so 99 becomes "99".
    return found != names.end() ? std::string(found->second) : std::to_string(type);
}

}  // namespace

std::string channelKindName(std::int64_t type) {
    return nameIn(ChannelKindMap, type);
}

std::string messageKindName(std::int64_t type) {
    return nameIn(MessageKindMap, type);
}

bool isSystemNotification(std::int64_t type) {
    switch (type) {
        case 22:
        case 24:
        case 25:
        case 26:
        case 27:
        case 28:
        case 29:
        case 31:
        case 32:
        case 36:
        case 37:
        case 38:
        case 39:
        case 44:
        case 46:
            return true;
        default:
            // Besides the listed cases, every type from 1 to 18 is a notification. Types 0
            // (Default), 19 (Reply) and 20 (ChatInputCommand) are not.
            return type >= 1 && type <= 18;
    }
}

bool isKnownMessageType(std::int64_t type) {
    return MessageKindMap.contains(type) || (type >= 1 && type <= 18);
}

EmbedKind embedKindOfType(const std::optional<std::string>& type) {
    // An absent or empty type reads as Rich, the same as an unknown name.
    if (!type || type->empty()) {
        return EmbedKind::Rich;
    }
    std::string key = *type;
    // Only the first underscore is removed before lower-casing. "POLL_RESULT" becomes "pollresult"
    // and matches PollResult, while a name with two underscores keeps one of them and falls back
    // to Rich.
    if (auto underscore = key.find('_'); underscore != std::string::npos) {
        key.erase(underscore, 1);
    }
    key = text::lowerAscii(key);
    auto found = EMBED_KIND_BY_NAME.find(key);
    return found != EMBED_KIND_BY_NAME.end() ? found->second : EmbedKind::Rich;
}

}  // namespace sw::render
