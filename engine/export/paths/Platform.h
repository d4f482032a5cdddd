#pragma once

#include <string_view>

namespace sw::exporter {

// The path rules differ between Windows and the rest; every path function takes the platform so
// both sets of rules are exercised wherever the program runs.
enum class Platform { Win32, Darwin, Linux, Other };

// The platform this program was built for.
constexpr Platform detectPlatform() {
#if defined(_WIN32)
    return Platform::Win32;
#elif defined(__APPLE__)
    return Platform::Darwin;
#elif defined(__linux__)
    return Platform::Linux;
#else
    return Platform::Other;
#endif
}

// Backslash on Windows, "/" elsewhere. "/" is accepted as the alternative everywhere.
constexpr char directorySeparator(Platform platform) {
    return platform == Platform::Win32 ? '\\' : '/';
}

constexpr bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

}  // namespace sw::exporter
