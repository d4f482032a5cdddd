/*
 * Lays out JSON as values are pushed: every value call first runs beforeValue, which continues the
 * line after a key or, inside a container, adds the separating comma and a new indented line.
 * levels_ holds one entry per open container with its count of values, and afterKey_ marks that a
 * value belongs on the key's line. close writes its bracket on a new line only when the container
 * is not empty, which gives the compact {} and [].
 */
#include "engine/export/documents/json/JsonWriter.h"

#include <charconv>

#include "engine/text/JsonString.h"

namespace sw::exporter {

void JsonWriter::newLine(std::size_t depth) {
    out_ += '\n';
    // Example: baseIndent 4 at depth 2 gives 8 spaces.
    out_.append(static_cast<std::size_t>(baseIndent_) + 2 * depth, ' ');
}

void JsonWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    // A top-level value has no container, so it gets no comma and no line break.
    if (levels_.empty()) {
        return;
    }
    Level& level = levels_.back();
    // The comma goes before every value except a container's first.
    if (level.count++ > 0) {
        out_ += ',';
    }
    newLine(levels_.size());
}

void JsonWriter::key(std::string_view name) {
    beforeValue();
    text::appendJsonString(out_, name);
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
    text::appendJsonString(out_, text);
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
