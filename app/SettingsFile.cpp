/*
 * Turns a JSON value into the settings file's text in one fixed form. appendValue walks the value
 * recursively, indenting two spaces per level and putting each array element or object member on
 * its own line, with object members sorted by key. Empty arrays and objects stay "[]" and "{}".
 * Integers print as their decimal digits, strings go through the shared JSON string escaper, and
 * doubles go through appendDouble. appendDouble reshapes the shortest scientific form from
 * to_chars into the page's number notation, so documents that differ only in member order give the
 * same text.
 */
#include "app/SettingsFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/AppFolders.h"
#include "engine/text/JsonString.h"

namespace sw::app {
namespace json = boost::json;

namespace {

// A double as the page's JSON.stringify writes it: the shortest digits that read back exactly,
// in plain notation for exponents -7 < e <= 21 and as d.ddde±x beyond.
void appendDouble(std::string& out, double value) {
    // JSON has no infinities; like JSON.stringify, write them as null rather than an unreadable "inf".
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // Catches -0.0 too, which is written as "0", as JSON.stringify does.
    if (value == 0) {
        out += '0';
        return;
    }
    char buffer[64];
    // Without a precision, to_chars gives the shortest digits that read back exactly, e.g. 1234.5
    // becomes "1.2345e+03".
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<size_t>(end - buffer));
    if (text.front() == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    const size_t e = text.find('e');
    // The mantissa's digits without the point: "1.2345" gives "12345", so k = 5.
    std::string digits;
    for (const char c : text.substr(0, e))
        if (c != '.')
            digits += c;
    int exponent = 0;
    // from_chars does not accept a leading '+', so it is skipped; a '-' is left for from_chars to
    // read.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    const int k = static_cast<int>(digits.size());
    // For 1.2345e+03, n = 4: four digits stand before the point.
    const int n = exponent + 1;  // position of the decimal point relative to the digits
    // Whole numbers: 1.5e+03 has digits "15", k = 2, n = 4, giving "15" plus two zeros, "1500".
    if (k <= n && n <= 21) {
        out += digits;
        out.append(static_cast<size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, static_cast<size_t>(n));
        out += '.';
        out += digits.substr(static_cast<size_t>(n));
    } else if (-6 < n && n <= 0) {
        out += "0.";
        out.append(static_cast<size_t>(-n), '0');
        out += digits;
    } else {
        out += digits[0];
        if (k > 1) {
            out += '.';
            out += digits.substr(1);
        }
        out += 'e';
        out += n - 1 >= 0 ? '+' : '-';
        out += std::to_string(std::abs(n - 1));
    }
}

void appendIndent(std::string& out, int depth) {
    out.append(static_cast<size_t>(depth) * 2, ' ');
}

void appendValue(std::string& out, const json::value& value, int depth) {
    switch (value.kind()) {
        case json::kind::null:
            out += "null";
            break;
        case json::kind::bool_:
            out += value.get_bool() ? "true" : "false";
            break;
        case json::kind::int64:
            // Both integer kinds print their exact digits instead of going through double, so
            // large values keep every digit.
            out += std::to_string(value.get_int64());
            break;
        case json::kind::uint64:
            out += std::to_string(value.get_uint64());
            break;
        case json::kind::double_:
            appendDouble(out, value.get_double());
            break;
        case json::kind::string:
            text::appendJsonString(out, value.get_string());
            break;
        case json::kind::array: {
            const json::array& array = value.get_array();
            if (array.empty()) {
                out += "[]";
                break;
            }
            out += "[\n";
            for (size_t i = 0; i < array.size(); ++i) {
                appendIndent(out, depth + 1);
                appendValue(out, array[i], depth + 1);
                // The last element gets no trailing comma, which JSON would not allow.
                out += i + 1 < array.size() ? ",\n" : "\n";
            }
            appendIndent(out, depth);
            out += ']';
            break;
        }
        case json::kind::object: {
            const json::object& object = value.get_object();
            if (object.empty()) {
                out += "{}";
                break;
            }
            // Pointers are sorted, so the members themselves are never copied. Keys compare
            // through char_traits<char>, which orders bytes as unsigned, and that is UTF-8
            // code-point order.
            std::vector<const json::key_value_pair*> members;
            members.reserve(object.size());
            for (const auto& member : object)
                members.push_back(&member);
            std::sort(members.begin(), members.end(),
                      [](const auto* a, const auto* b) { return a->key() < b->key(); });
            out += "{\n";
            for (size_t i = 0; i < members.size(); ++i) {
                appendIndent(out, depth + 1);
                text::appendJsonString(out, members[i]->key());
                out += ": ";
                appendValue(out, members[i]->value(), depth + 1);
                out += i + 1 < members.size() ? ",\n" : "\n";
            }
            appendIndent(out, depth);
            out += '}';
            break;
        }
    }
}

}  // namespace

// The path is only computed here; its folder is neither checked nor created.
std::filesystem::path SettingsFile::path(const UserFolders& folders) {
    return AppFolders::applicationFolder(folders) / "settings.json";
}

// Nothing is added after the top-level value, so the text ends without a line break.
std::string SettingsFile::serialize(const json::value& document) {
    std::string out;
    appendValue(out, document, 0);
    return out;
}

}  // namespace sw::app
