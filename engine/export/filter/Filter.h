#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/export/filter/FilterableMessage.h"

namespace sw::exporter {

// A compiled filter expression. Filters hold no state while matching, so one filter can test
// messages on several threads at once.
class Filter {
  public:
    virtual ~Filter() = default;
    virtual bool isMatch(const FilterableMessage& message) const = 0;
    // Adds the texts that every message this filter keeps contains as a word (in its content, an
    // embed or its poll), so that a full-text index can narrow the messages to test. Adding fewer
    // is always correct; by default a filter adds none.
    virtual void requiredTexts(std::vector<std::string>& texts) const { (void)texts; }
};

using FilterPtr = std::unique_ptr<const Filter>;

// "and" or "or" over operands tested left to right, stopping as soon as the answer is known.
// One node holds a whole run of the same operator, so a long expression does not turn into an
// equally deep tree.
class CombinedFilter final : public Filter {
  public:
    enum class Kind { And, Or };

    CombinedFilter(Kind kind, FilterPtr left, FilterPtr right);
    bool isMatch(const FilterableMessage& message) const override;
    void requiredTexts(std::vector<std::string>& texts) const override;

    Kind kind() const { return kind_; }
    void append(FilterPtr operand) { operands_.push_back(std::move(operand)); }

  private:
    Kind kind_;
    std::vector<FilterPtr> operands_;
};

class NegatedFilter final : public Filter {
  public:
    explicit NegatedFilter(FilterPtr operand) : operand_(std::move(operand)) {}
    bool isMatch(const FilterableMessage& message) const override { return !operand_->isMatch(message); }

  private:
    FilterPtr operand_;
};

}  // namespace sw::exporter
