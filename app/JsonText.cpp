#include "app/JsonText.h"

#include <boost/json/serializer.hpp>

namespace sw::app {
namespace json = boost::json;

namespace {

// The length of the value's text when none of its strings needs an escape, as Base64 text and
// most other long strings need none; an underestimate only costs one reallocation.
std::size_t plainTextLength(const json::value& value) {
    switch (value.kind()) {
        case json::kind::string:
            return value.get_string().size() + 2;
        case json::kind::array: {
            std::size_t length = 2;
            for (const json::value& item : value.get_array())
                length += plainTextLength(item) + 1;
            return length;
        }
        case json::kind::object: {
            std::size_t length = 2;
            for (const json::key_value_pair& member : value.get_object())
                length += member.key().size() + 4 + plainTextLength(member.value());
            return length;
        }
        default:
            return 24;  // a number, a boolean or null
    }
}

}  // namespace

void appendJsonText(std::string& out, const json::value& value) {
    out.reserve(out.size() + plainTextLength(value) + 16);
    json::serializer serializer;
    serializer.reset(&value);
    char piece[16 * 1024];
    while (!serializer.done())
        out.append(serializer.read(piece, sizeof piece));
}

}  // namespace sw::app
