#pragma once

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace sw::exporter {

// A compiled PCRE2 pattern over UTF-8 text. Subjects may hold malformed UTF-8 (message text
// is outside input); such bytes simply never match. Matching keeps no state in the object, so
// one Regex serves many threads.
class Regex {
  public:
    struct Match {
        std::size_t begin;
        std::size_t end;
    };

    // Compiles `pattern`; the pattern is the program's own, so a failure is a programming error
    // and throws std::logic_error.
    explicit Regex(const std::string& pattern, bool caseless = false);

    // The first match at or after byte `start`.
    std::optional<Match> search(std::string_view subject, std::size_t start = 0) const;
    bool contains(std::string_view subject) const { return search(subject).has_value(); }

    // `text` as a pattern that matches it literally. Bytes that are not valid UTF-8 are
    // replaced by U+FFFD, which the pattern language can express.
    static std::string literal(std::string_view text);

  private:
    struct Free {
        void operator()(pcre2_code* code) const { pcre2_code_free(code); }
    };
    std::unique_ptr<pcre2_code, Free> code_;
};

}  // namespace sw::exporter
