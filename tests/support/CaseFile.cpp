/*
 * Reads case files from the source tree's tests folder and splits them into TextCase records at
 * "=== " headings and "---" separators. Each text is unescaped before it is stored. A malformed or
 * unreadable file is reported as a gtest failure, not an exception. expectCaseFile feeds each
 * case's input to a function and reports any mismatch at the case's heading line.
 */
#include "support/CaseFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/TestFiles.h"

namespace sw::testing {
namespace {

std::filesystem::path testsFolder() {
    const char* source = std::getenv("SCROLLWISE_SOURCE_DIR");
    return std::filesystem::path(source != nullptr ? source : ".") / "tests";
}

// Encodes the code point as UTF-8; for example 0xE9 is below 0x800, so it becomes 0xC0|(0xE9>>6) =
// 0xC3 followed by 0x80|(0xE9&0x3F) = 0xA9.
void appendCodePoint(std::string& out, unsigned long point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

bool isHexDigits(std::string_view text) {
    // Only uppercase hex digits count, so an escape such as {U+00e9} stays in the text literally.
    return !text.empty() && text.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

// The text with every {U+XXXX} and {0xHH} replaced by what it stands for; other braces stay.
std::string unescaped(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        // A "{" with no later "}" is copied unchanged, one character at a time.
        const std::size_t close = text[i] == '{' ? text.find('}', i) : std::string_view::npos;
        if (close != std::string_view::npos) {
            const std::string_view inside = text.substr(i + 1, close - i - 1);
            // Drops the two prefix characters; the min keeps a short inside such as "{a}" from
            // indexing past its end.
            const std::string_view digits = inside.substr(std::min<std::size_t>(2, inside.size()));
            // A code point escape needs 4 to 6 digits, so {U+41} is too short and stays as
            // written.
            if (inside.starts_with("U+") && digits.size() >= 4 && digits.size() <= 6 && isHexDigits(digits)) {
                appendCodePoint(out, std::stoul(std::string(digits), nullptr, 16));
                i = close + 1;
                continue;
            }
            if (inside.starts_with("0x") && digits.size() == 2 && isHexDigits(digits)) {
                // Appends the raw byte even when it is not valid UTF-8, as with {0xFF}.
                out += static_cast<char>(std::stoul(std::string(digits), nullptr, 16));
                i = close + 1;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

}  // namespace

std::vector<TextCase> readCaseFile(const std::string& relativePath) {
    const std::filesystem::path path = testsFolder() / relativePath;
    const std::optional<std::string> text = readFileIfAny(path);
    if (!text) {
        ADD_FAILURE() << "cannot read the case file " << path;
        return {};
    }
    std::vector<TextCase> cases;
    std::vector<std::string_view> lines;  // of the text being read
    // Trailing empty lines are dropped before joining with "\n". A text that must end in a line
    // break therefore has to spell it as {U+000A}. Unescaping runs after the join, on the whole
    // text.
    const auto finishText = [&lines](std::string& into) {
        while (!lines.empty() && lines.back().empty())
            lines.pop_back();
        std::string joined;
        for (std::size_t i = 0; i < lines.size(); ++i)
            joined.append(i == 0 ? "" : "\n").append(lines[i]);
        into = unescaped(joined);
        lines.clear();
    };
    bool inInput = false;
    std::size_t start = 0;
    // Using "<=" also visits the piece after the last newline, so a final line without a newline
    // is read. After a trailing newline that piece is empty and is later trimmed.
    for (int line = 1; start <= text->size(); ++line) {
        std::size_t end = text->find('\n', start);
        if (end == std::string::npos)
            end = text->size();
        const std::string_view content = std::string_view(*text).substr(start, end - start);
        start = end + 1;
        if (content.starts_with("=== ")) {
            // A new heading while still in the input means the previous case had no "---" line;
            // its gathered lines become its input.
            if (inInput)
                ADD_FAILURE_AT(path.string().c_str(), cases.back().line) << "the case has no \"---\" line";
            if (!cases.empty())
                finishText(inInput ? cases.back().input : cases.back().expected);
            // The name is whatever follows "=== ". The heading's line number is kept so that
            // failures point into the file.
            cases.push_back({std::string(content.substr(4)), {}, {}, line});
            inInput = true;
        } else if (content == "---" && inInput) {
            finishText(cases.back().input);
            inInput = false;
        } else if (!cases.empty()) {
            lines.push_back(content);  // before the first case, a comment
        }
    }
    // Closes the last case exactly as a following heading would.
    if (inInput)
        ADD_FAILURE_AT(path.string().c_str(), cases.back().line) << "the case has no \"---\" line";
    if (!cases.empty())
        finishText(inInput ? cases.back().input : cases.back().expected);
    if (cases.empty())
        ADD_FAILURE() << "the case file " << path << " holds no case";
    return cases;
}

void expectCaseFile(const std::string& relativePath,
                    const std::function<std::string(const std::string&)>& produce) {
    const std::string path = (testsFolder() / relativePath).string();
    // A file that could not be read yields no cases, so nothing runs beyond the failure already
    // reported.
    for (const TextCase& c : readCaseFile(relativePath)) {
        const std::string actual = produce(c.input);
        if (actual != c.expected)
            ADD_FAILURE_AT(path.c_str(), c.line) << "case \"" << c.name << "\"\n--- input\n"
                                                 << c.input << "\n--- expected\n"
                                                 << c.expected << "\n--- actual\n"
                                                 << actual;
    }
}

}  // namespace sw::testing
