#include "engine/export/filter/Regex.h"

#include <cstdio>
#include <stdexcept>

#include "engine/text/Utf8.h"

namespace sw::exporter {

namespace {

struct FreeMatchData {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

bool isAsciiAlnum(unsigned char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

Regex::Regex(const std::string& pattern, bool caseless) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    std::uint32_t options = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF | (caseless ? PCRE2_CASELESS : 0u);
    code_.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), options, &error,
                              &offset, nullptr));
    if (!code_) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(error, message, sizeof message);
        throw std::logic_error("pattern " + pattern + ": " + reinterpret_cast<const char*>(message));
    }
    // Without JIT the interpreter still matches correctly, only slower.
    pcre2_jit_compile(code_.get(), PCRE2_JIT_COMPLETE);
}

std::optional<Regex::Match> Regex::search(std::string_view subject, std::size_t start) const {
    // One pair of offsets is all a search reports, and match data of that size fits every
    // pattern; each thread keeps its own so that filters run on several threads at once.
    thread_local std::unique_ptr<pcre2_match_data, FreeMatchData> data(pcre2_match_data_create(1, nullptr));
    if (!data) {
        throw std::bad_alloc();
    }
    int rc = pcre2_match(code_.get(), reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, 0,
                         data.get(), nullptr);
    if (rc < 0) {
        return std::nullopt;  // no match, or a resource limit: either way nothing was found
    }
    const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
    return Match{ovector[0], ovector[1]};
}

std::string Regex::literal(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t pos = 0; pos < text.size();) {
        auto c = static_cast<unsigned char>(text[pos]);
        if (c < 0x80) {
            if (isAsciiAlnum(c)) {
                out += static_cast<char>(c);
            } else {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x{%02X}", c);
                out += escaped;
            }
            ++pos;
            continue;
        }
        std::size_t length = sw::text::utf8SequenceLength(text, pos);
        if (length == 0) {
            out += "\\x{FFFD}";
            ++pos;
        } else {
            out.append(text.substr(pos, length));
            pos += length;
        }
    }
    return out;
}

}  // namespace sw::exporter
