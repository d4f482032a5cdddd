#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/discord/Endpoints.h"
#include "engine/export/filter/Filter.h"

namespace sw::exporter {

// Reads a filter expression.
//
//   expression := operand { ("|" | "&")? operand }   all operators equal, grouped from the left
//   operand    := "(" expression ")"? | ("-" | "~") operand | primitive
//   primitive  := "from:" string | "mentions:" string | "reaction:" string | "has:" kind | string
//   string     := "…" | '…' | unquoted
//
// Prefixes ignore case. A missing ")" or closing quote is accepted. The parser stops at the
// first thing it cannot take; what remains is left for the caller to report.
class Parser {
  public:
    // Nesting beyond this depth (parentheses, negations, changes of operator) is not read: no
    // one writes such filters, and the limit keeps hostile text from exhausting the stack.
    static constexpr int MAX_NESTING = 100;

    Parser(std::string_view expression, const discord::Endpoints& endpoints);

    FilterPtr parseExpression();
    FilterPtr parsePrimitive();
    std::string parseString();
    bool hasMoreOperand();
    void skipWs();
    // The byte at the position, or '\0' at the end.
    char peek() const;

    std::size_t position() const { return pos_; }
    std::string_view rest() const { return text_.substr(pos_); }
    // True when nesting went past MAX_NESTING; the expression read so far is incomplete.
    bool tooDeep() const { return tooDeep_; }

  private:
    struct Operand {
        FilterPtr filter;
        int depth;
    };

    Operand parseExpression(int nesting);
    Operand parseOperand(int nesting);
    bool startsWithCaseless(std::string_view prefix) const;

    std::string_view text_;
    std::size_t pos_ = 0;
    bool tooDeep_ = false;
    const discord::Endpoints& endpoints_;
};

}  // namespace sw::exporter
