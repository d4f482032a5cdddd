/*
 * Finds a header by name without regard to ASCII case; because every line is scanned, a repeated
 * header yields its last value.
 */
#include "engine/net/HttpClient.h"
#include "engine/text/Ascii.h"

namespace sw::net {

std::optional<std::string> HttpResponse::header(std::string_view name) const {
    std::optional<std::string> found;
    for (const HttpHeader& line : headers)
        if (text::equalsIgnoringAsciiCase(line.name, name))
            found = line.value;
    return found;
}

}  // namespace sw::net
