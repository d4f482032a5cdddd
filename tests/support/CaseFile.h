#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sw::testing {

// Test cases kept in text files that read without escapes, one case after another:
//
//   === what the case shows
//   the input, in as many lines as it takes
//   ---
//   the expected output
//
// Lines before the first case are a comment. A text is the lines between its markers; empty lines
// at its end only separate cases. Characters that cannot be seen, a line break that ends a text
// included, are written as their code point ({U+000A}, {U+2028}), and a byte that is not UTF-8 as
// its value ({0xFF}).
struct TextCase {
    std::string name;
    std::string input;
    std::string expected;
    int line = 0;  // the line of the case's "===" heading
};

// The cases of a file under the source tree's tests/ folder (found through SCROLLWISE_SOURCE_DIR).
// A file that cannot be read or holds no case is a test failure.
std::vector<TextCase> readCaseFile(const std::string& relativePath);

// Runs every case of the file through `produce` and compares its answer with the expected text;
// a difference fails at the case's line in the file, with the case's name.
void expectCaseFile(const std::string& relativePath,
                    const std::function<std::string(const std::string&)>& produce);

}  // namespace sw::testing
