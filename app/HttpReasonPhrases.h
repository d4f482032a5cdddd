#pragma once

#include <string_view>

namespace sw::app {

// The reason phrase the HTTP status code registry gives a code, or "" when it lists none.
std::string_view standardReasonPhrase(int status);

}  // namespace sw::app
