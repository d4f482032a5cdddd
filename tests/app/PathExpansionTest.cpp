/*
 * Checks expandUserPath on a table of inputs, using one UserFolders value with every folder known
 * and one left empty.
 */
#include <gtest/gtest.h>

#include "app/PathExpansion.h"

using sw::app::expandUserPath;
using sw::app::UserFolders;

// Only ~ alone or ~/ at the start is replaced, by the first folder, after white space is trimmed;
// empty text becomes the second folder, or . when the folders are unknown. ~bob, $HOME and an
// inner ~ pass through unchanged.
TEST(PathExpansion, ExpandsOnlyTheLeadingTildeAndEmptyText) {
    const UserFolders known{"/home/ann", "/home/ann/Downloads", "/home/ann/.config",
                            "/home/ann/.local/state"};
    const UserFolders unknown{};
    struct Case {
        const char* text;
        const UserFolders& folders;
        const char* expected;
    } cases[] = {
        {"~", known, "/home/ann"},
        {"~/exports/a.html", known, "/home/ann/exports/a.html"},
        {"  ~/x \t\u3000", known, "/home/ann/x"},  // Unicode white space (ideographic space) trimmed
        {"", known, "/home/ann/Downloads"},
        {" \n ", known, "/home/ann/Downloads"},
        {"", unknown, "."},
        {"~", unknown, "~"},
        {"~/x", unknown, "~/x"},
        {"~bob/x", known, "~bob/x"},
        {"$HOME/x", known, "$HOME/x"},
        {"relative/file.txt", known, "relative/file.txt"},
        {"/abs/~/x", known, "/abs/~/x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expandUserPath(c.text, c.folders), c.expected) << '"' << c.text << '"';
}
