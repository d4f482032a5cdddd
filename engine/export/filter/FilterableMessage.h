/*
 * Plain value types holding the parts of a message that filters compare against, filled by
 * toFilterableMessage. Every field is an owned string or container, so a FilterableMessage does
 * not depend on the model message after conversion.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/model/Message.h"

namespace sw::exporter {

// The part of a message that filters look at.
struct FilterableUser {
    // Always present, unlike the names; from: and mentions: compare it like a name, ignoring case.
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> displayName;
    std::optional<std::string> fullName;
};

struct FilterableReaction {
    std::optional<std::string> id;  // absent for a standard emoji
    std::optional<std::string> name;
    // toFilterableMessage fills this with the same text as name.
    std::optional<std::string> code;
};

struct FilterableEmbedField {
    std::optional<std::string> name;
    std::optional<std::string> value;
};

struct FilterableEmbed {
    std::optional<std::string> title;
    std::optional<std::string> authorName;
    std::optional<std::string> description;
    std::optional<std::string> footerText;
    std::vector<FilterableEmbedField> fields;
};

struct FilterableAttachment {
    std::optional<std::string> filename;
    std::optional<std::string> contentType;
};

struct FilterablePoll {
    std::optional<std::string> question;
    std::vector<std::optional<std::string>> answers;  // each answer's text
};

struct FilterableMessage {
    // Empty, never absent, when the message has no content.
    std::string content;
    std::optional<FilterableUser> author;
    std::vector<FilterableUser> mentions;
    std::vector<FilterableReaction> reactions;
    std::vector<FilterableEmbed> embeds;
    std::vector<FilterableAttachment> attachments;
    std::optional<FilterablePoll> poll;
    bool isPinned = false;
};

FilterableMessage toFilterableMessage(const model::Message& message);

}  // namespace sw::exporter
