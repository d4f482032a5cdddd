#pragma once

#include <string>
#include <string_view>

namespace sw::render {

// Escapes & < > " ' for use in HTML text and attribute values.
std::string htmlEncode(std::string_view text);
void appendHtmlEncoded(std::string& out, std::string_view text);

// True when `url` starts with "http://" or "https://", in any letter case.
bool isHttpUrl(std::string_view url);

}  // namespace sw::render
