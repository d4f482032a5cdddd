/*
 * Wraps PCRE2 so that the program's UTF-8 patterns are compiled once and searched from any thread.
 * The constructor compiles the pattern, tries JIT, and derives prefilters: a leading literal read
 * from the pattern text, the set of possible first bytes, and a required byte that PCRE2 reports.
 * search first calls firstStart, which skips to a plausible start with memchr or the startsMatch_
 * table and checks line starts and the literal. Only then does it call the matcher, with an offset
 * limit so that no match starts after lastStart. The compiled code is only read, while the JIT
 * stack, match context and match data are written on each call and so are kept per thread by
 * resources().
 */
#include "engine/render/markdown/JsPattern.h"

#include "engine/text/Utf8.h"

#ifndef PCRE2_CODE_UNIT_WIDTH
// pcre2.h requires the code-unit width to be set before it is included; 8 selects the UTF-8
// interface.
#define PCRE2_CODE_UNIT_WIDTH 8
#endif
#include <pcre2.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace sw::render {

namespace {

// Per-thread match resources: a match context with a roomy JIT stack (long lists and quotes
// backtrack through many group iterations) and match data big enough for every pattern.
struct MatchResources {
    // The JIT stack starts at 32 KiB and may grow to 4 MiB. A match that needs more fails, and
    // search reports no match.
    pcre2_jit_stack* stack = pcre2_jit_stack_create(32 * 1024, 4 * 1024 * 1024, nullptr);
    pcre2_match_context* context = pcre2_match_context_create(nullptr);
    // Room for group 0 plus MAX_GROUPS capture groups.
    pcre2_match_data* data = pcre2_match_data_create(PatternMatch::MAX_GROUPS + 1, nullptr);

    // Any JIT match run with this context uses this stack.
    MatchResources() { pcre2_jit_stack_assign(context, nullptr, stack); }
    ~MatchResources() {
        pcre2_match_data_free(data);
        pcre2_match_context_free(context);
        pcre2_jit_stack_free(stack);
    }
    MatchResources(const MatchResources&) = delete;
    MatchResources& operator=(const MatchResources&) = delete;
};

MatchResources& resources() {
    // Each thread builds its own set on its first search and frees it when the thread ends.
    thread_local MatchResources r;
    return r;
}

// The code unit that PCRE2 reports as `unitInfo` when `typeInfo` says that it knows one.
std::optional<unsigned char> reportedCodeUnit(const pcre2_code* code, std::uint32_t typeInfo,
                                              std::uint32_t unitInfo) {
    std::uint32_t type = 0;
    pcre2_pattern_info(code, typeInfo, &type);
    // Only the value 1 names one definite code unit. Any other value gives none.
    if (type != 1) {
        return std::nullopt;
    }
    std::uint32_t unit = 0;
    pcre2_pattern_info(code, unitInfo, &unit);
    // Code units are 8 bits wide here, so the low byte is the unit.
    return static_cast<unsigned char>(unit & 0xFF);
}

// Whether the pattern has an alternative at its top level ("a|b"), outside groups and classes.
bool hasTopLevelAlternative(std::string_view pattern) {
    int depth = 0;
    bool inClass = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\') {
            // The escaped character is skipped, so "\|" and "\(" neither split nor nest.
            ++i;
        } else if (inClass) {
            // A class ends at its first unescaped "]".
            inClass = c != ']';
        } else if (c == '[') {
            inClass = true;
            // A "]" first in a class (also after "^") stands for itself.
            if (i + 1 < pattern.size() && pattern[i + 1] == '^') {
                ++i;
            }
            // In "[]a]" and "[^]a]" the first "]" is a member, so it is passed over and the class
            // stays open.
            if (i + 1 < pattern.size() && pattern[i + 1] == ']') {
                ++i;
            }
        } else if (c == '(') {
            ++depth;
        } else if (c == ')') {
            --depth;
        } else if (c == '|' && depth == 0) {
            // "a|b" gives true, and "(a|b)" gives false.
            return true;
        }
    }
    return false;
}

// The text every match starts with, read from the pattern's leading literal characters (plain
// ASCII and escaped punctuation) up to the first other syntax; a character that a quantifier
// follows does not count. The patterns are case-sensitive and never use extended syntax.
std::string leadingLiteral(std::string_view pattern) {
    constexpr std::string_view SYNTAX = "^$.|?*+()[]{}";
    constexpr std::string_view QUANTIFIERS = "?*+{";
    // With a top-level alternative, no single prefix holds for every match.
    if (hasTopLevelAlternative(pattern)) {
        return {};
    }
    std::string literal;
    std::size_t i = 0;
    while (i < pattern.size()) {
        char value = pattern[i];
        std::size_t next = i + 1;
        if (value == '\\') {
            // An escape followed by a letter or digit (\d, \x, \n), a non-ASCII byte or the
            // pattern's end ends the literal. Escaped punctuation such as "\." adds ".".
            if (next == pattern.size() || std::isalnum(static_cast<unsigned char>(pattern[next])) != 0 ||
                static_cast<unsigned char>(pattern[next]) >= 0x80) {
                break;
            }
            value = pattern[next];
            next += 1;
        } else if (SYNTAX.find(value) != std::string_view::npos ||
                   static_cast<unsigned char>(value) >= 0x80) {
            break;
        }
        // A quantified character is optional or repeated, so "ab?c" gives only "a", and "^https?"
        // gives "" because "^" is syntax.
        if (next < pattern.size() && QUANTIFIERS.find(pattern[next]) != std::string_view::npos) {
            break;
        }
        literal += value;
        i = next;
    }
    return literal;
}

// Whether `at` begins a line: the subject's start, or just after \n, \r, U+2028 or U+2029.
bool isLineStart(std::string_view subject, std::size_t at) {
    if (at == 0) {
        return true;
    }
    const char before = subject[at - 1];
    if (before == '\n' || before == '\r') {
        return true;
    }
    // These are the three-byte UTF-8 forms of U+2028 and U+2029.
    return at >= 3 && subject[at - 3] == '\xE2' && subject[at - 2] == '\x80' &&
           (before == '\xA8' || before == '\xA9');
}

}  // namespace

JsPattern::JsPattern(std::string_view pattern, std::uint32_t flags) {
    // search relies on pcre2_set_offset_limit, which has effect only when the pattern is compiled
    // with PCRE2_USE_OFFSET_LIMIT.
    std::uint32_t options = PCRE2_UTF | PCRE2_USE_OFFSET_LIMIT;
    if ((flags & DOT_ALL) != 0) {
        options |= PCRE2_DOTALL;
    }
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    // The length is passed, so the pattern needs no terminating NUL.
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error,
                          &errorOffset, nullptr);
    if (code_ == nullptr) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        throw std::logic_error("pattern does not compile at " + std::to_string(errorOffset) + ": " +
                               reinterpret_cast<const char*>(message));
    }
    leadingLiteral_ = leadingLiteral(pattern);
    // A failed JIT compile is not an error. search then falls back to pcre2_match.
    jitted_ = pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE) == 0;
    lineStarts_ = (flags & LINE_STARTS) != 0;

    const std::uint8_t* bitmap = nullptr;
    pcre2_pattern_info(code_, PCRE2_INFO_FIRSTBITMAP, &bitmap);
    // A single known first unit also enables the memchr skip. Otherwise the bitmap holds one bit
    // per possible first byte.
    if (std::optional<unsigned char> first =
            reportedCodeUnit(code_, PCRE2_INFO_FIRSTCODETYPE, PCRE2_INFO_FIRSTCODEUNIT)) {
        firstBytes_.set(*first);
        knowsFirstBytes_ = true;
        singleFirstByte_ = static_cast<char>(*first);
    } else if (bitmap != nullptr) {
        for (std::size_t byte = 0; byte < 256; ++byte) {
            // Byte 65 is bit 1 of bitmap[8].
            if ((bitmap[byte / 8] >> (byte % 8)) & 1) {
                firstBytes_.set(static_cast<unsigned char>(byte));
            }
        }
        knowsFirstBytes_ = true;
    }
    if (std::optional<unsigned char> required =
            reportedCodeUnit(code_, PCRE2_INFO_LASTCODETYPE, PCRE2_INFO_LASTCODEUNIT)) {
        requiredByte_.set(*required);
        knowsRequiredByte_ = true;
    }
    for (std::size_t byte = 0; byte < 256; ++byte) {
        auto value = static_cast<unsigned char>(byte);
        // Continuation bytes are dropped because a match in valid UTF-8 begins at a character
        // start.
        startsMatch_[byte] = firstBytes_.contains(value) && !text::isUtf8Continuation(value);
    }
}

std::size_t JsPattern::firstStart(std::string_view subject, std::size_t from, std::size_t limit) const {
    if (!knowsFirstBytes_ && !lineStarts_) {
        // Without any prefilter, from itself is the candidate, provided it is before limit.
        return from < limit ? from : std::string_view::npos;
    }
    while (from < limit) {
        if (singleFirstByte_) {
            // memchr jumps to the next copy of the byte. If the line or literal check then fails,
            // the scan resumes one byte past it.
            const void* found = std::memchr(subject.data() + from, *singleFirstByte_, limit - from);
            if (found == nullptr) {
                return std::string_view::npos;
            }
            from = static_cast<std::size_t>(static_cast<const char*>(found) - subject.data());
        } else if (knowsFirstBytes_ && !startsMatch_[static_cast<unsigned char>(subject[from])]) {
            ++from;
            continue;
        }
        if ((!lineStarts_ || isLineStart(subject, from)) && startsWithLiteral(subject, from)) {
            return from;
        }
        ++from;
    }
    return std::string_view::npos;
}

bool JsPattern::startsWithLiteral(std::string_view subject, std::size_t at) const {
    // The literals are a few bytes long: comparing them here costs less than a call.
    if (subject.size() - at < leadingLiteral_.size()) {
        return false;
    }
    for (std::size_t i = 0; i < leadingLiteral_.size(); ++i) {
        if (subject[at + i] != leadingLiteral_[i]) {
            return false;
        }
    }
    return true;
}

JsPattern::~JsPattern() {
    pcre2_code_free(code_);
}

bool JsPattern::search(std::string_view subject, std::size_t from, std::size_t lastStart,
                       PatternMatch& match) const {
    // An empty window, or a start beyond the subject, finds nothing.
    if (from > subject.size() || from > lastStart) {
        return false;
    }
    // The limit of lastStart + 1 still lets a match start at lastStart. A from equal to the
    // subject's size yields no candidate, so it finds nothing.
    from = firstStart(subject, from, std::min(lastStart + 1, subject.size()));
    if (from == std::string_view::npos) {
        return false;
    }
    MatchResources& r = resources();
    // PCRE2 then tries no start position past lastStart.
    pcre2_set_offset_limit(r.context, lastStart);
    const auto* bytes = reinterpret_cast<PCRE2_SPTR>(subject.data());
    // The JIT entry point skips the argument checks that pcre2_match repeats on every call.
    int rc = jitted_ ? pcre2_jit_match(code_, bytes, subject.size(), from, 0, r.data, r.context)
                     : pcre2_match(code_, bytes, subject.size(), from, PCRE2_NO_UTF_CHECK, r.data, r.context);
    // Zero means the match data was too small, and negative values are no match or an error,
    // resource limits included. All of these count as no match.
    if (rc <= 0) {
        return false;
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(r.data);
    // rc is one more than the highest group that was set. The copy below stops at MAX_GROUPS.
    match.groupCount = rc;
    for (int i = 0; i < rc && i <= PatternMatch::MAX_GROUPS; ++i) {
        // Groups below rc that took no part in the match become npos, so hasGroup reports them
        // absent.
        bool unset = ovector[2 * i] == PCRE2_UNSET;
        match.groupStart[i] = unset ? std::string_view::npos : ovector[2 * i];
        match.groupEnd[i] = unset ? std::string_view::npos : ovector[2 * i + 1];
    }
    match.start = ovector[0];
    match.end = ovector[1];
    return true;
}

}  // namespace sw::render
