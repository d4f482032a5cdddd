#include "engine/export/documents/DocumentOutput.h"

namespace sw::exporter {

std::uint64_t DocumentOutput::countUtf16Units(std::string_view utf8) {
    // Every character starts with one non-continuation byte and takes one unit, except those
    // beyond the Basic Multilingual Plane (four-byte sequences), which take a surrogate pair.
    std::uint64_t units = 0;
    for (unsigned char byte : utf8) {
        if ((byte & 0xC0) != 0x80) {
            units += byte >= 0xF0 ? 2 : 1;
        }
    }
    return units;
}

}  // namespace sw::exporter
