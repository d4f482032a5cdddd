#pragma once

#include <cstddef>
#include <string_view>

namespace sw::render {

// A window on the text being parsed. All segments of one parse share the same source, which
// must outlive them; offsets are UTF-8 byte offsets on character boundaries.
struct Segment {
    std::string_view source;
    std::size_t start = 0;
    std::size_t length = 0;

    std::size_t end() const { return start + length; }
    std::string_view text() const { return source.substr(start, length); }
};

inline Segment seg(std::string_view source) {
    return Segment{source, 0, source.size()};
}

inline Segment segRelocate(const Segment& s, std::size_t start, std::size_t length) {
    return Segment{s.source, start, length};
}

}  // namespace sw::render
