#pragma once

#include <filesystem>
#include <string_view>

#include "app/UserFolders.h"

namespace sw::app {

// The two logs. Each line is appended with a single write to a file opened for appending, so
// lines from concurrent callers never interleave. Neither log reports failures: a line that
// cannot be written is lost.
struct LogFile {
    // The application log: "[level] message\n" in the log folder's "scrollwise.log", one line per
    // message (line breaks escaped, long messages cut), moved to "scrollwise.log.1" past 10 MiB.
    static void appendApplicationLine(const UserFolders& folders, std::string_view level,
                                      std::string_view message);
    // The start-up log: "[seconds since 1970] text\n" in the start-up log folder's "scrollwise.log".
    static void appendStartupLine(const UserFolders& folders, std::string_view text);
};

}  // namespace sw::app
