/*
 * The primitive filters behind free text, from:, mentions:, reaction: and has:, each built by a
 * factory that returns it as a FilterPtr. Name comparisons lower-case the searched value once at
 * construction and each candidate field at every test, then compare whole strings. Free text goes
 * through WordMatcher, which looks for the term as a word. has: checks attachments, embeds or the
 * pin flag directly and links through a LinkScanner built from the endpoints.
 */
#include "engine/export/filter/Primitives.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <string>

#include "engine/export/filter/LinkScanner.h"
#include "engine/export/filter/WordMatcher.h"

namespace sw::exporter {

namespace {

// Every byte of a multibyte UTF-8 sequence is 0x80 or above, so any such byte sends the text
// through ICU.
bool isAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Full Unicode lower-casing, locale-neutral, the way names are compared everywhere in filters.
std::string lowerCase(std::string_view text) {
    std::string out;
    // For pure ASCII, mapping A-Z alone gives the same lower case as the ICU path, without
    // converting the text.
    if (isAscii(text)) {
        out.reserve(text.size());
        for (char c : text) {
            out += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        }
        return out;
    }
    // The root locale keeps language-specific rules, such as Turkish dotted and dotless i, out of
    // the comparison.
    icu::UnicodeString wide =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    wide.toLower(icu::Locale::getRoot());
    wide.toUTF8String(out);
    return out;
}

// A value to compare against, lower-cased once.
class LoweredValue {
  public:
    explicit LoweredValue(std::string_view value) : lowered_(lowerCase(value)) {}

    // Absent text never matches, not even an empty value.
    bool eq(const std::optional<std::string>& text) const { return text && lowerCase(*text) == lowered_; }
    bool eq(const std::string& text) const { return lowerCase(text) == lowered_; }

    bool matchesUser(const FilterableUser& user) const {
        // Any one of the four fields is enough; the id is lower-cased like the names.
        return eq(user.name) || eq(user.displayName) || eq(user.fullName) || eq(user.id);
    }

  private:
    std::string lowered_;
};

class ContainsFilter final : public Filter {
  public:
    explicit ContainsFilter(std::string_view text) : text_(text), word_(text) {}

    // Every message this filter keeps holds the term as a word in one of the searched texts, which
    // is what the Filter contract asks for.
    void requiredTexts(std::vector<std::string>& texts) const override { texts.push_back(text_); }

    bool isMatch(const FilterableMessage& m) const override {
        // Content is searched first, then each embed's text and fields, then the poll; the first
        // hit ends the search.
        if (word_.containsWord(m.content)) {
            return true;
        }
        for (const FilterableEmbed& embed : m.embeds) {
            if (found(embed.title) || found(embed.authorName) || found(embed.description) ||
                found(embed.footerText)) {
                return true;
            }
            for (const FilterableEmbedField& field : embed.fields) {
                if (found(field.name) || found(field.value)) {
                    return true;
                }
            }
        }
        if (m.poll) {
            if (found(m.poll->question)) {
                return true;
            }
            for (const std::optional<std::string>& answer : m.poll->answers) {
                if (found(answer)) {
                    return true;
                }
            }
        }
        return false;
    }

  private:
    // Absent embed or poll texts simply do not match.
    bool found(const std::optional<std::string>& text) const { return text && word_.containsWord(*text); }

    std::string text_;
    WordMatcher word_;
};

class FromFilter final : public Filter {
  public:
    explicit FromFilter(std::string_view value) : value_(value) {}
    bool isMatch(const FilterableMessage& m) const override {
        // A message without an author never matches from:.
        return m.author && value_.matchesUser(*m.author);
    }

  private:
    LoweredValue value_;
};

class MentionsFilter final : public Filter {
  public:
    explicit MentionsFilter(std::string_view value) : value_(value) {}
    bool isMatch(const FilterableMessage& m) const override {
        // One matching mentioned user is enough; a message with no mentions never matches.
        return std::any_of(m.mentions.begin(), m.mentions.end(),
                           [this](const FilterableUser& user) { return value_.matchesUser(user); });
    }

  private:
    LoweredValue value_;
};

class ReactionFilter final : public Filter {
  public:
    explicit ReactionFilter(std::string_view value) : value_(value) {}
    bool isMatch(const FilterableMessage& m) const override {
        return std::any_of(m.reactions.begin(), m.reactions.end(), [this](const FilterableReaction& r) {
            // A standard emoji has no id, so only its name can match.
            return value_.eq(r.id) || value_.eq(r.name) || value_.eq(r.code);
        });
    }

  private:
    LoweredValue value_;
};

// Content types are compared by case-sensitive prefix; an attachment without a content type counts
// for none of video, image or sound, though has:file still counts it.
bool anyContentType(const FilterableMessage& m, std::string_view prefix) {
    return std::any_of(m.attachments.begin(), m.attachments.end(), [prefix](const FilterableAttachment& a) {
        return a.contentType && a.contentType->starts_with(prefix);
    });
}

class HasFilter final : public Filter {
  public:
    // The scanner's two patterns are compiled here, once for each has: filter, whatever its kind.
    HasFilter(HasKind kind, const discord::Endpoints& endpoints) : kind_(kind), links_(endpoints) {}

    bool isMatch(const FilterableMessage& m) const override {
        switch (kind_) {
            case HasKind::Link:
                // Links and invites are looked for only in the content, not in embeds or polls.
                return links_.hasLink(m.content);
            case HasKind::Embed:
                return !m.embeds.empty();
            case HasKind::File:
                return !m.attachments.empty();
            case HasKind::Video:
                return anyContentType(m, "video/");
            case HasKind::Image:
                return anyContentType(m, "image/");
            case HasKind::Sound:
                return anyContentType(m, "audio/");
            case HasKind::Pin:
                return m.isPinned;
            case HasKind::Invite:
                return links_.hasInvite(m.content);
        }
        // Reached only for a HasKind value outside the named kinds.
        return false;
    }

  private:
    HasKind kind_;
    LinkScanner links_;
};

}  // namespace

FilterPtr containsFilter(std::string_view text) {
    return std::make_unique<ContainsFilter>(text);
}

FilterPtr fromFilter(std::string_view value) {
    return std::make_unique<FromFilter>(value);
}

FilterPtr mentionsFilter(std::string_view value) {
    return std::make_unique<MentionsFilter>(value);
}

FilterPtr reactionFilter(std::string_view value) {
    return std::make_unique<ReactionFilter>(value);
}

FilterPtr hasFilter(HasKind kind, const discord::Endpoints& endpoints) {
    return std::make_unique<HasFilter>(kind, endpoints);
}

}  // namespace sw::exporter
