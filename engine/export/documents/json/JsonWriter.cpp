#include "engine/export/documents/json/JsonWriter.h"

#include <charconv>

namespace sw::exporter {

namespace {

constexpr char HEX[] = "0123456789abcdef";

void appendUnicodeEscape(std::string& out, unsigned unit) {
    out += "\\u";
    out += HEX[(unit >> 12) & 0xF];
    out += HEX[(unit >> 8) & 0xF];
    out += HEX[(unit >> 4) & 0xF];
    out += HEX[unit & 0xF];
}

bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at the start of `text` (2 to 4), 0 when it is not
// one. Encoded surrogates (ED A0..BF xx) count as well-formed here; the caller escapes them.
std::size_t sequenceLength(std::string_view text) {
    auto at = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = at(0);
    if (lead >= 0xC2 && lead <= 0xDF) {
        return text.size() >= 2 && isContinuation(at(1)) ? 2 : 0;
    }
    if (lead >= 0xE0 && lead <= 0xEF) {
        if (text.size() < 3 || !isContinuation(at(1)) || !isContinuation(at(2))) {
            return 0;
        }
        return lead == 0xE0 && at(1) < 0xA0 ? 0 : 3;  // overlong
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
        if (text.size() < 4 || !isContinuation(at(1)) || !isContinuation(at(2)) || !isContinuation(at(3))) {
            return 0;
        }
        if ((lead == 0xF0 && at(1) < 0x90) || (lead == 0xF4 && at(1) > 0x8F)) {
            return 0;  // overlong, or beyond U+10FFFF
        }
        return 4;
    }
    return 0;
}

}  // namespace

void JsonWriter::appendEscaped(std::string& out, std::string_view text) {
    out += '"';
    std::size_t i = 0;
    std::size_t plainFrom = 0;
    auto flushPlain = [&](std::size_t upTo) { out.append(text.data() + plainFrom, upTo - plainFrom); };
    while (i < text.size()) {
        auto byte = static_cast<unsigned char>(text[i]);
        if (byte >= 0x20 && byte != '"' && byte != '\\' && byte < 0x80) {
            ++i;
            continue;
        }
        if (byte >= 0x80) {
            std::size_t length = sequenceLength(text.substr(i));
            if (length == 3 && byte == 0xED && static_cast<unsigned char>(text[i + 1]) >= 0xA0) {
                flushPlain(i);
                unsigned unit = 0xD000 | ((static_cast<unsigned char>(text[i + 1]) & 0x3F) << 6) |
                                (static_cast<unsigned char>(text[i + 2]) & 0x3F);
                appendUnicodeEscape(out, unit);
                i += 3;
                plainFrom = i;
            } else if (length == 0) {
                flushPlain(i);
                out += "\xEF\xBF\xBD";
                ++i;
                plainFrom = i;
            } else {
                i += length;
            }
            continue;
        }
        flushPlain(i);
        switch (byte) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\f':
                out += "\\f";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                appendUnicodeEscape(out, byte);
                break;
        }
        ++i;
        plainFrom = i;
    }
    flushPlain(i);
    out += '"';
}

void JsonWriter::newLine(std::size_t depth) {
    out_ += '\n';
    out_.append(static_cast<std::size_t>(baseIndent_) + 2 * depth, ' ');
}

void JsonWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty()) {
        return;
    }
    Level& level = levels_.back();
    if (level.count++ > 0) {
        out_ += ',';
    }
    newLine(levels_.size());
}

void JsonWriter::key(std::string_view name) {
    beforeValue();
    appendEscaped(out_, name);
    out_ += ": ";
    afterKey_ = true;
}

void JsonWriter::open(char bracket, bool isObject) {
    beforeValue();
    out_ += bracket;
    levels_.push_back({isObject, 0});
}

void JsonWriter::close(char bracket) {
    std::size_t count = levels_.back().count;
    levels_.pop_back();
    if (count > 0) {
        newLine(levels_.size());
    }
    out_ += bracket;
}

void JsonWriter::string(std::string_view text) {
    beforeValue();
    appendEscaped(out_, text);
}

void JsonWriter::stringOrNull(const std::optional<std::string>& text) {
    if (text) {
        string(*text);
    } else {
        null();
    }
}

void JsonWriter::null() {
    beforeValue();
    out_ += "null";
}

void JsonWriter::boolean(bool value) {
    beforeValue();
    out_ += value ? "true" : "false";
}

void JsonWriter::number(std::int64_t value) {
    beforeValue();
    char digits[24];
    out_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

void JsonWriter::number(std::uint64_t value) {
    beforeValue();
    char digits[24];
    out_.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

}  // namespace sw::exporter
