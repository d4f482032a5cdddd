#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace sw::render {

// Text that is already markup: escaping passes it through unchanged.
struct RawHtml {
    std::string content;
};

inline RawHtml raw(std::optional<std::string> text) {
    return RawHtml{text.value_or("")};
}

// Any value that can appear inside markup: plain text (escaped), markup (kept), nothing, or an
// integer. It views the caller's text, so it lives only for the call it is passed to.
class HtmlValue {
  public:
    HtmlValue(std::nullopt_t) {}
    HtmlValue(const RawHtml& markup) : text_(markup.content), isMarkup_(true) {}
    HtmlValue(std::string_view text) : text_(text) {}
    HtmlValue(const std::string& text) : text_(text) {}
    HtmlValue(const char* text) : text_(text ? std::string_view(text) : std::string_view()) {}
    HtmlValue(const std::optional<std::string>& text)
        : text_(text ? std::string_view(*text) : std::string_view()) {}
    template <typename N>
    requires(std::is_integral_v<N> && !std::is_same_v<N, bool> && !std::is_same_v<N, char>)
        HtmlValue(N number) {
        digitCount_ =
            static_cast<std::size_t>(std::to_chars(digits_, digits_ + sizeof digits_, number).ptr - digits_);
        isNumber_ = true;
    }

    std::string_view text() const { return isNumber_ ? std::string_view(digits_, digitCount_) : text_; }
    bool isMarkup() const { return isMarkup_; }

  private:
    std::string_view text_;
    bool isMarkup_ = false;
    bool isNumber_ = false;
    char digits_[24] = {};
    std::size_t digitCount_ = 0;
};

// The escaping of the HTML export document itself: every value that the document's markup takes
// from a message (names, embed and attachment fields, the page's frame) goes through here, most
// of them through safeHtml below. Escapes &, <, >, " and ' (as &#039;) in that order; markup and
// absent values pass as they are.
//
// Message content rendered from markdown is escaped by htmlEncode (render/markdown/HtmlEncode.h)
// instead, which writes the apostrophe as &#39;. Both forms are correct HTML, and each stays as it
// is: the documents' bytes are fixed (the golden exports compare them exactly, and a re-export of
// an old archive must give the same file), so one escaper may not be folded into the other.
std::string escapeHtml(const HtmlValue& value);

// Fills each "{}" of `pattern` with the next value, escaped once; the pattern itself is markup.
// Placeholders without a value stay empty, extra values are ignored.
RawHtml safeHtmlList(std::string_view pattern, std::initializer_list<HtmlValue> values);

template <typename... Values>
RawHtml safeHtml(std::string_view pattern, const Values&... values) {
    return safeHtmlList(pattern, {HtmlValue(values)...});
}

// The same, appended to `out` (documents build one message's markup in one buffer).
void appendSafeHtmlList(std::string& out, std::string_view pattern, std::initializer_list<HtmlValue> values);

template <typename... Values>
void appendSafeHtml(std::string& out, std::string_view pattern, const Values&... values) {
    appendSafeHtmlList(out, pattern, {HtmlValue(values)...});
}

}  // namespace sw::render
