#include "engine/export/documents/DocumentOutput.h"

#include <cstring>

namespace sw::exporter {

std::uint64_t DocumentOutput::countUtf16Units(std::string_view utf8) {
    // Every character starts with one non-continuation byte and takes one unit, except those
    // beyond the Basic Multilingual Plane (four-byte sequences), which take a surrogate pair. So
    // the units are the bytes, less the continuation bytes (10xxxxxx), plus the four-byte leads
    // (11110xxx and above). Eight bytes are judged at a time, each by its own top bit.
    constexpr std::uint64_t TOP_BITS = 0x8080808080808080ULL;
    constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101ULL;
    // The number of top bits set: each moved down to a byte's lowest bit, then all bytes summed
    // into the highest by one multiplication (no popcount instruction is assumed).
    const auto countTopBits = [](std::uint64_t bits) { return ((bits >> 7) * EVERY_BYTE) >> 56; };
    std::uint64_t units = utf8.size();
    std::size_t i = 0;
    for (; i + 8 <= utf8.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, utf8.data() + i, sizeof word);
        const std::uint64_t continuations = word & ~(word << 1) & TOP_BITS;
        const std::uint64_t fourByteLeads = word & (word << 1) & (word << 2) & (word << 3) & TOP_BITS;
        units = units - countTopBits(continuations) + countTopBits(fourByteLeads);
    }
    for (; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if ((byte & 0xC0) == 0x80) {
            --units;
        } else if (byte >= 0xF0) {
            ++units;
        }
    }
    return units;
}

}  // namespace sw::exporter
