#include "engine/export/filter/Parser.h"

#include <algorithm>

#include "engine/export/filter/Primitives.h"
#include "engine/text/Ascii.h"
#include "engine/text/JsWhitespace.h"
#include "engine/text/Utf8.h"

namespace sw::exporter {

namespace {

// Characters that end an unquoted value.
bool endsUnquoted(char c) {
    switch (c) {
        case '(':
        case ')':
        case '"':
        case '\'':
        case '~':
        case '|':
        case '&':
        case '-':
            return true;
        default:
            return false;
    }
}

// Byte length of the UTF-8 character that starts at `pos` (1 for stray bytes), so that an
// escape always takes a whole character.
std::size_t charLength(std::string_view text, std::size_t pos) {
    return sw::text::nextUtf8Character(text, pos) - pos;
}

// Stands in for an operand the parser refused to read because it nests too deeply. It is never
// matched: parseMessageFilter reports the expression as unreadable instead.
class RefusedFilter final : public Filter {
  public:
    bool isMatch(const FilterableMessage&) const override { return false; }
};

}  // namespace

Parser::Parser(std::string_view expression, const discord::Endpoints& endpoints)
    : text_(text::trimJsWhitespace(expression)), endpoints_(endpoints) {}

char Parser::peek() const {
    return pos_ < text_.size() ? text_[pos_] : '\0';
}

void Parser::skipWs() {
    while (std::size_t n = text::jsWhitespaceLengthAt(text_, pos_)) {
        pos_ += n;
    }
}

bool Parser::hasMoreOperand() {
    skipWs();
    if (pos_ >= text_.size()) {
        return false;
    }
    char c = peek();
    return c != ')' && c != '|' && c != '&';
}

bool Parser::startsWithCaseless(std::string_view prefix) const {
    if (text_.size() - pos_ < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (text::toLowerAscii(text_[pos_ + i]) != prefix[i]) {
            return false;
        }
    }
    return true;
}

FilterPtr Parser::parseExpression() {
    return parseExpression(0).filter;
}

Parser::Operand Parser::parseExpression(int nesting) {
    Operand left = parseOperand(nesting);
    // The node that the loop below may still extend with more operands of the same operator.
    CombinedFilter* open = nullptr;
    while (!tooDeep_) {
        skipWs();
        char c = peek();
        CombinedFilter::Kind kind = CombinedFilter::Kind::And;
        if (c == '|' || c == '&') {
            ++pos_;
            skipWs();
            kind = c == '|' ? CombinedFilter::Kind::Or : CombinedFilter::Kind::And;
        } else if (pos_ >= text_.size() || c == ')' || !hasMoreOperand()) {
            break;
        }
        Operand right = parseOperand(nesting);
        if (open != nullptr && open->kind() == kind) {
            open->append(std::move(right.filter));
            left.depth = std::max(left.depth, right.depth + 1);
            continue;
        }
        int depth = std::max(left.depth, right.depth) + 1;
        if (depth > MAX_NESTING) {
            tooDeep_ = true;
            break;
        }
        auto combined =
            std::make_unique<CombinedFilter>(kind, std::move(left.filter), std::move(right.filter));
        open = combined.get();
        left = Operand{std::move(combined), depth};
    }
    return left;
}

Parser::Operand Parser::parseOperand(int nesting) {
    skipWs();
    if (nesting >= MAX_NESTING) {
        tooDeep_ = true;
    }
    if (tooDeep_) {
        return Operand{std::make_unique<RefusedFilter>(), 0};
    }
    char c = peek();
    if (c == '(') {
        ++pos_;
        Operand inner = parseExpression(nesting + 1);
        skipWs();
        if (!tooDeep_ && peek() == ')') {
            ++pos_;
        }
        return inner;
    }
    if (c == '-' || c == '~') {
        ++pos_;
        Operand negated = parseOperand(nesting + 1);
        return Operand{std::make_unique<NegatedFilter>(std::move(negated.filter)), negated.depth + 1};
    }
    return Operand{parsePrimitive(), 1};
}

FilterPtr Parser::parsePrimitive() {
    skipWs();
    if (startsWithCaseless("from:")) {
        pos_ += 5;
        return fromFilter(parseString());
    }
    if (startsWithCaseless("mentions:")) {
        pos_ += 9;
        return mentionsFilter(parseString());
    }
    if (startsWithCaseless("reaction:")) {
        pos_ += 9;
        return reactionFilter(parseString());
    }
    if (startsWithCaseless("has:")) {
        std::size_t start = pos_;
        pos_ += 4;
        for (std::size_t i = 0; i < HAS_KINDS.size(); ++i) {
            if (startsWithCaseless(HAS_KINDS[i])) {
                pos_ += HAS_KINDS[i].size();
                return hasFilter(static_cast<HasKind>(i), endpoints_);
            }
        }
        pos_ = start;  // no known kind: the whole word is free text
    }
    return containsFilter(parseString());
}

std::string Parser::parseString() {
    skipWs();
    std::string value;
    char quote = peek();
    if (quote == '"' || quote == '\'') {
        ++pos_;
        while (pos_ < text_.size() && text_[pos_] != quote) {
            if (text_[pos_] == '\\') {
                ++pos_;
                if (pos_ >= text_.size()) {
                    break;
                }
            }
            std::size_t n = charLength(text_, pos_);
            value.append(text_.substr(pos_, n));
            pos_ += n;
        }
        if (pos_ < text_.size()) {
            ++pos_;  // the closing quote
        }
        return value;
    }
    // Unquoted: a backslash lets the next character (even a special one) continue the value.
    // The backslash itself is dropped, as inside quotes, so well\-known finds "well-known".
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        if (c == '\\') {
            ++pos_;
            if (pos_ >= text_.size()) {
                break;
            }
        } else if (endsUnquoted(c) || text::jsWhitespaceLengthAt(text_, pos_) != 0) {
            break;
        }
        std::size_t n = charLength(text_, pos_);
        value.append(text_.substr(pos_, n));
        pos_ += n;
    }
    return value;
}

}  // namespace sw::exporter
