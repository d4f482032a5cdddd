#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sw::exporter {

// Writes JSON in the documents' indented style: two spaces per level, one member per line,
// "key": value, `{}` and `[]` for empty containers. Members appear in the order they are written,
// so the caller owns the key order. Strings are written by text::appendJsonString.
//
// Every line after the first starts with `baseIndent` spaces, which lets a nested document be
// written at its place in a larger one without re-indenting it.
class JsonWriter {
  public:
    explicit JsonWriter(std::string& out, int baseIndent = 0) : out_(out), baseIndent_(baseIndent) {}

    void beginObject() { open('{', true); }
    void endObject() { close('}'); }
    void beginArray() { open('[', false); }
    void endArray() { close(']'); }

    // The next value belongs to this key (inside an object only).
    void key(std::string_view name);

    void string(std::string_view text);
    // Absent text is written as null.
    void stringOrNull(const std::optional<std::string>& text);
    void null();
    void boolean(bool value);
    void number(std::int64_t value);
    void number(std::uint64_t value);

    // The members of an object written with a key each. Absent optional values leave the key out.
    void member(std::string_view name, std::string_view text) {
        key(name);
        string(text);
    }
    void memberIfPresent(std::string_view name, const std::optional<std::string>& text) {
        if (text) {
            member(name, *text);
        }
    }
    void memberOrNull(std::string_view name, const std::optional<std::string>& text) {
        key(name);
        stringOrNull(text);
    }

  private:
    void open(char bracket, bool isObject);
    void close(char bracket);
    void beforeValue();
    void newLine(std::size_t depth);

    struct Level {
        bool isObject = false;
        std::size_t count = 0;
    };

    std::string& out_;
    int baseIndent_;
    std::vector<Level> levels_;
    bool afterKey_ = false;
};

}  // namespace sw::exporter
