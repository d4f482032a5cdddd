#pragma once

#include <string>
#include <string_view>

#include "engine/export/paths/Platform.h"

namespace sw::exporter {

// Absolute on this platform: on Windows a network path (two leading separators), a drive
// ("C:\" or "C:/") or a rooted path; elsewhere a path that begins with "/".
bool isPathFullyQualified(std::string_view path, Platform platform);

// `target` relative to the directory `base`, both split at every run of separators with "." and
// empty segments dropped; segments compare exactly. Equal paths give "".
std::string getRelativePath(std::string_view base, std::string_view target, Platform platform);

// Whether a relative path climbs out of its base (begins with "..").
bool isOutsideBase(std::string_view relativePath, Platform platform);

// The text before the last separator; "" without one; the separator itself when it is the first
// character.
std::string getDirectoryName(std::string_view path);
inline std::string getDirectoryPart(std::string_view path) {
    return getDirectoryName(path);
}

// No "." after the last separator.
bool hasNoExtension(std::string_view path);
bool endsWithSeparator(std::string_view path);
std::string_view withoutTrailingSeparators(std::string_view path);

// A path chosen in a folder dialog or typed: trimmed, trailing separators removed (a lone
// separator stays).
std::string normalizePickedPath(std::string_view path);
// Where a "browse" dialog starts for the current output path.
std::string browseStartDir(std::string_view path);

}  // namespace sw::exporter
