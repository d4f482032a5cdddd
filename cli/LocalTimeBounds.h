#pragma once

#include <cstdint>
#include <string>

namespace sw::cli {

// A bound as typed: exactly "YYYY/MM/DD HH:MM:SS" naming a real moment. Raises UsageError, naming
// the option, otherwise.
std::string checkedBound(const std::string& value, const char* option);

}  // namespace sw::cli
