/*
 * Pure string arithmetic on paths, with no file-system access. Every function treats both "/" and
 * "\" as separators. The Platform argument only picks the separator that is written, or the rule
 * for what counts as absolute.
 */
#include "engine/export/paths/PathArithmetic.h"

#include <vector>

#include "engine/text/JsWhitespace.h"

namespace sw::exporter {

namespace {

bool isAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Empty parts and "." parts are dropped, so "/x/./y/" gives "x" and "y". A ".." part is kept as a
// literal segment and is not resolved.
std::vector<std::string_view> segments(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= path.size(); ++i) {
        if (i == path.size() || isSeparator(path[i])) {
            std::string_view part = path.substr(start, i - start);
            if (!part.empty() && part != ".") {
                parts.push_back(part);
            }
            start = i + 1;
        }
    }
    return parts;
}

std::size_t lastSeparator(std::string_view path) {
    return path.find_last_of("/\\");
}

}  // namespace

bool isPathFullyQualified(std::string_view path, Platform platform) {
    if (path.empty()) {
        return false;
    }
    // Outside Windows only a leading "/" counts, so "C:/x" is relative there.
    if (platform != Platform::Win32) {
        return path[0] == '/';
    }
    // On Windows a leading separator of either kind qualifies: "\x", "/x" and "\\server\share".
    if (isSeparator(path[0])) {
        return true;  // rooted, or a network path
    }
    // A drive must be followed by a separator: "C:\x" and "C:/x" qualify, while the drive-relative
    // "C:x" does not.
    return path.size() >= 3 && isAsciiLetter(path[0]) && path[1] == ':' && isSeparator(path[2]);
}

// For example, base "/a/b/c" and target "/a/d" share one segment ("a"). The result climbs twice
// and adds "d": "..\..\d" on Win32 and "../../d" elsewhere. Segments compare case-sensitively.
std::string getRelativePath(std::string_view base, std::string_view target, Platform platform) {
    const std::vector<std::string_view> from = segments(base);
    const std::vector<std::string_view> to = segments(target);
    std::size_t common = 0;
    while (common < from.size() && common < to.size() && from[common] == to[common]) {
        ++common;
    }
    std::string relative;
    const char separator = directorySeparator(platform);
    auto add = [&](std::string_view part) {
        if (!relative.empty()) {
            relative += separator;
        }
        relative.append(part);
    };
    for (std::size_t i = common; i < from.size(); ++i) {
        add("..");
    }
    for (std::size_t i = common; i < to.size(); ++i) {
        add(to[i]);
    }
    return relative;
}

bool isOutsideBase(std::string_view relativePath, Platform platform) {
    // "..\x" and "../x" are outside the base, whatever the platform; ".." alone (two characters)
    // and "..foo" are not.
    if (relativePath.size() < 3 || relativePath.substr(0, 2) != "..") {
        return false;
    }
    return relativePath[2] == directorySeparator(platform) || relativePath[2] == '/';
}

std::string getDirectoryName(std::string_view path) {
    const std::size_t last = lastSeparator(path);
    if (last == std::string_view::npos) {
        return {};
    }
    // For example, "/file" gives "/", "dir/file" gives "dir" and "file" gives "".
    return std::string(last == 0 ? path.substr(0, 1) : path.substr(0, last));
}

bool hasNoExtension(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    const std::size_t last = lastSeparator(path);
    // "a.b/c" has its only dot before the last separator, so it has no extension. ".hidden" counts
    // as having one.
    return dot == std::string_view::npos || (last != std::string_view::npos && dot < last);
}

bool endsWithSeparator(std::string_view path) {
    return !path.empty() && isSeparator(path.back());
}

std::string_view withoutTrailingSeparators(std::string_view path) {
    while (!path.empty() && isSeparator(path.back())) {
        path.remove_suffix(1);
    }
    return path;
}

std::string normalizePickedPath(std::string_view path) {
    const std::string_view trimmed = text::trimJsWhitespace(path);
    // A trimmed text of one character is kept whole, so a lone "/" or "\" stays a root instead of
    // becoming "".
    if (trimmed.size() <= 1) {
        return std::string(trimmed);
    }
    return std::string(withoutTrailingSeparators(trimmed));
}

std::string browseStartDir(std::string_view path) {
    if (path.empty()) {
        return {};
    }
    // A path with no extension, or one ending in a separator, is opened itself; a file path opens
    // at its directory.
    if (hasNoExtension(path) || endsWithSeparator(path)) {
        return std::string(withoutTrailingSeparators(path));
    }
    return getDirectoryPart(path);
}

}  // namespace sw::exporter
