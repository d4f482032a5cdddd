#include "engine/net/HttpClient.h"
#include "engine/net/HttpSyntax.h"

namespace sw::net {

std::optional<std::string> HttpResponse::header(std::string_view name) const {
    std::optional<std::string> found;
    for (const HttpHeader& line : headers)
        if (equalsIgnoringAsciiCase(line.name, name))
            found = line.value;
    return found;
}

}  // namespace sw::net
