#include "engine/export/filter/Filter.h"

namespace sw::exporter {

CombinedFilter::CombinedFilter(Kind kind, FilterPtr left, FilterPtr right) : kind_(kind) {
    operands_.push_back(std::move(left));
    operands_.push_back(std::move(right));
}

bool CombinedFilter::isMatch(const FilterableMessage& message) const {
    // Short-circuit: "and" stops at the first operand that fails, "or" at the first that holds.
    bool stopOn = kind_ == Kind::Or;
    for (const FilterPtr& operand : operands_) {
        if (operand->isMatch(message) == stopOn) {
            return stopOn;
        }
    }
    return !stopOn;
}

void CombinedFilter::requiredTexts(std::vector<std::string>& texts) const {
    // What one side of an "or" needs, the other may not.
    if (kind_ == Kind::And) {
        for (const FilterPtr& operand : operands_) {
            operand->requiredTexts(texts);
        }
    }
}

}  // namespace sw::exporter
