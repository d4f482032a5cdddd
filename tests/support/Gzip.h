#pragma once

#include <string>
#include <string_view>

namespace sw::testing {

// The bytes as a gzip stream, for servers that answer with Content-Encoding: gzip.
std::string gzip(std::string_view bytes);

}  // namespace sw::testing
