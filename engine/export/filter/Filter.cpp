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

}  // namespace sw::exporter
