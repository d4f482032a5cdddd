#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/render/markdown/ByteSet.h"

struct pcre2_real_code_8;

namespace sw::render {

// A match found by JsPattern: byte offsets into the subject; unset groups have npos.
struct PatternMatch {
    static constexpr int MAX_GROUPS = 3;

    PatternMatch() {}  // user-provided: the group arrays stay unset until a match fills them

    std::size_t start = 0;
    std::size_t end = 0;
    // Only the first `groupCount` entries are set.
    std::size_t groupStart[MAX_GROUPS + 1];
    std::size_t groupEnd[MAX_GROUPS + 1];
    int groupCount = 0;

    bool hasGroup(int n) const { return n < groupCount && groupStart[n] != std::string_view::npos; }
    std::string_view group(std::string_view subject, int n) const {
        return hasGroup(n) ? subject.substr(groupStart[n], groupEnd[n] - groupStart[n]) : std::string_view{};
    }
};

// A compiled, JIT-enabled UTF-8 pattern. Immutable after construction, so one instance serves
// every thread.
class JsPattern {
  public:
    // LINE_STARTS: every match starts at the start of a line (the pattern asserts it), so other
    // places are not tried.
    enum Flags : std::uint32_t { NONE = 0, DOT_ALL = 1, LINE_STARTS = 2 };

    // The pattern is the program's own text; a pattern that does not compile is a programming
    // error and throws std::logic_error.
    JsPattern(std::string_view pattern, std::uint32_t flags = NONE);
    ~JsPattern();
    JsPattern(const JsPattern&) = delete;
    JsPattern& operator=(const JsPattern&) = delete;

    // The first match in valid UTF-8 `subject` that starts at or after `from` and no later than
    // `lastStart`. Resource limits hit on hostile input count as no match.
    bool search(std::string_view subject, std::size_t from, std::size_t lastStart, PatternMatch& match) const;

    // The bytes a match can start with, or none when PCRE2 cannot tell.
    const ByteSet* firstBytes() const { return knowsFirstBytes_ ? &firstBytes_ : nullptr; }
    // A byte that every match consumes past its first one, or none when PCRE2 knows no such byte.
    // (The patterns are case-sensitive and assert nothing ahead that they require.)
    const ByteSet* requiredBytes() const { return knowsRequiredByte_ ? &requiredByte_ : nullptr; }

  private:
    // The first place from `from` on, before `limit`, where a match could start; npos if none.
    std::size_t firstStart(std::string_view subject, std::size_t from, std::size_t limit) const;
    // Whether the leading literal stands at `at`.
    bool startsWithLiteral(std::string_view subject, std::size_t at) const;

    pcre2_real_code_8* code_;
    bool jitted_ = false;
    bool lineStarts_ = false;
    // What every match starts with, as far as the pattern's text shows it.
    std::string leadingLiteral_;
    // Bytes a match can start with, when PCRE2 knows them: skipping to the next such byte
    // before calling the matcher saves most calls on ordinary text.
    ByteSet firstBytes_;
    bool knowsFirstBytes_ = false;
    std::optional<char> singleFirstByte_;  // when a match always starts with the same byte
    ByteSet requiredByte_;
    bool knowsRequiredByte_ = false;
    // The first bytes less UTF-8 continuation bytes (which never start a character), one entry
    // per byte value so that the skip costs one look-up a byte.
    std::array<bool, 256> startsMatch_{};
};

}  // namespace sw::render
