/*
 * Turns a partition setting into a PartitionLimit. A size with a unit, such as "10mb", bounds
 * bytes, and a bare whole number bounds messages. tryParseFileSizeBytes reads sizes, and
 * parsePartitionLimit tries a size first before falling back to digits. partitionLimitFrom chooses
 * between the two readings by mode. Every value is capped at NO_LIMIT by clampToLimit, and in size
 * mode nonZero turns a zero limit into no partitioning.
 */
#include "engine/export/PartitionLimit.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/text/Ascii.h"
#include "engine/text/JsWhitespace.h"

namespace sw::exporter {

namespace {

// Steps over consecutive JavaScript whitespace, because one blank can span several bytes; a length
// of 0 means the character at pos is not blank.
std::size_t skipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size()) {
        const std::size_t length = text::jsWhitespaceLengthAt(text, pos);
        if (length == 0) {
            break;
        }
        pos += length;
    }
    return pos;
}

std::optional<PartitionLimit> nonZero(PartitionLimit limit) {
    if (limit.maxMessages == 0 || limit.maxBytes == 0) {
        return std::nullopt;
    }
    return limit;
}

// Anything at or above 2^53 - 1 becomes NO_LIMIT, so a huge size such as "99999999999gb" never
// reaches the integer cast out of range.
std::uint64_t clampToLimit(double value) {
    return value >= static_cast<double>(PartitionLimit::NO_LIMIT) ? PartitionLimit::NO_LIMIT
                                                                  : static_cast<std::uint64_t>(value);
}

}  // namespace

std::optional<std::uint64_t> tryParseFileSizeBytes(std::string_view text) {
    std::size_t pos = skipBlanks(text, 0);
    std::string number;
    while (pos < text.size() && text::isAsciiDigit(text[pos])) {
        number += text[pos++];
    }
    if (number.empty()) {
        return std::nullopt;
    }
    // A '.' or ',' is a decimal point only when a digit follows it. It is stored as '.', so "1,5"
    // is read by strtod as 1.5.
    if (pos + 1 < text.size() && (text[pos] == '.' || text[pos] == ',') &&
        text::isAsciiDigit(text[pos + 1])) {
        number += '.';
        ++pos;
        while (pos < text.size() && text::isAsciiDigit(text[pos])) {
            number += text[pos++];
        }
    }
    pos = skipBlanks(text, pos);
    double factor = 1;
    // A letter counts as a prefix only when b or B follows it. For "1,5 kb" the number is "1.5"
    // and the factor is 1e3, which floors to 1500 bytes. "xb" is rejected outright.
    if (pos + 1 < text.size() && (text[pos + 1] == 'b' || text[pos + 1] == 'B')) {
        switch (text[pos]) {
            case 'g':
            case 'G':
                factor = 1e9;
                break;
            case 'm':
            case 'M':
                factor = 1e6;
                break;
            case 'k':
            case 'K':
                factor = 1e3;
                break;
            default:
                return std::nullopt;
        }
        ++pos;
    }
    // A final b or B is required, so "10m" and a bare "10" are not sizes here.
    if (pos >= text.size() || (text[pos] != 'b' && text[pos] != 'B')) {
        return std::nullopt;
    }
    // Only blanks may follow the unit; "10mb x" is rejected.
    if (skipBlanks(text, pos + 1) != text.size()) {
        return std::nullopt;
    }
    return clampToLimit(std::floor(std::strtod(number.c_str(), nullptr) * factor));
}

std::optional<PartitionLimit> parsePartitionLimit(std::string_view text) {
    const std::string_view trimmed = text::trimJsWhitespace(text);
    if (trimmed.empty()) {
        return std::nullopt;
    }
    // A size bounds only bytes, and the message side stays NO_LIMIT.
    if (std::optional<std::uint64_t> bytes = tryParseFileSizeBytes(trimmed)) {
        return nonZero({PartitionLimit::NO_LIMIT, *bytes});
    }
    // Bare digits only, so "1.5", "-3" and "10m" give nothing.
    if (!text::isAsciiDigits(trimmed)) {
        return std::nullopt;
    }
    return nonZero(
        {clampToLimit(std::strtod(std::string(trimmed).c_str(), nullptr)), PartitionLimit::NO_LIMIT});
}

std::optional<PartitionLimit> partitionLimitFrom(PartitionMode mode, std::string_view value) {
    if (mode == PartitionMode::None) {
        return std::nullopt;
    }
    const std::string trimmed(text::trimJsWhitespace(value));
    if (mode == PartitionMode::Size) {
        return parsePartitionLimit(trimmed);
    }
    if (trimmed.empty()) {
        return std::nullopt;
    }
    // In count mode strtod must consume the whole text. "2.7" floors to 2 and "1e3" gives 1000,
    // while "0", "0.5", "inf", "nan" and "3 x" give nothing.
    char* end = nullptr;
    const double count = std::strtod(trimmed.c_str(), &end);
    if (end != trimmed.c_str() + trimmed.size() || !std::isfinite(count) || count < 1) {
        return std::nullopt;
    }
    return PartitionLimit{clampToLimit(std::floor(count)), PartitionLimit::NO_LIMIT};
}

}  // namespace sw::exporter
