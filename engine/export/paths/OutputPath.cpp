/*
 * Turns a path template and one channel's naming facts into the path its document is written to.
 * formatPath splits the template at separators and gives each segment to expandSegment.
 * expandSegment keeps literal text as typed, escapes token values, and shortens the guild,
 * category and channel names with fitNameParts when the joined segment exceeds
 * FILE_NAME_MAX_BYTES. resolveOutputFile then chooses file mode or directory mode, and in
 * directory mode appends defaultOutputFileName. insertPartIndex carries a job's part mark onto a
 * templated target, and validateOutputPath checks one output path against several channels.
 */
#include "engine/export/paths/OutputPath.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "engine/export/paths/FileNames.h"
#include "engine/export/paths/PathArithmetic.h"
#include "engine/render/message/DateValue.h"
#include "engine/text/JsWhitespace.h"

namespace sw::exporter {

namespace {

// Works on a copy. The bounds use it to turn ":" into "_", so "2024-01-31 23:59:59" becomes
// "2024-01-31 23_59_59".
std::string replaceAll(std::string text, char from, char to) {
    for (char& c : text) {
        if (c == from) {
            c = to;
        }
    }
    return text;
}

// An unknown position expands as "0", so the token never stays unexpanded.
std::string positionText(const std::optional<std::int64_t>& position) {
    return std::to_string(position.value_or(0));
}

// A name-bearing token's value, before escaping: the values that may be shortened to fit.
bool isNameToken(char token) {
    // Only these three values may be shortened; ids, positions, bounds and dates always keep their
    // full length.
    return token == 'G' || token == 'T' || token == 'C';
}

// Returns nullopt only for letters that are not tokens, so expandSegment keeps such a "%x" pair as
// written. A missing category id or name expands to "", not to the raw token.
std::optional<std::string> tokenValue(char token, const NamingContext& context) {
    switch (token) {
        case 'g':
            return context.guildId;
        case 'G':
            return context.guildName;
        case 't':
            return context.parentId.value_or("");
        case 'T':
            return context.parentName.value_or("");
        case 'c':
            return context.channelId;
        case 'C':
            return context.channelName;
        case 'p':
            return positionText(context.position);
        case 'P':
            return positionText(context.parentPosition);
        case 'a':
            return replaceAll(context.after, ':', '_');
        case 'b':
            return replaceAll(context.before, ':', '_');
        case 'd':
            // Each "%d" in a template reads the clock again through formatLocalDate.
            return formatLocalDate();
        default:
            return std::nullopt;
    }
}

// One piece of an expanded segment: literal text, or a token's value.
struct Piece {
    std::string text;
    // Set only for token values, which go through escapeFileName when joined; literal template
    // text is never escaped.
    bool escape = false;
    // Marks the pieces whose raw text fitNameParts may shorten.
    bool name = false;
};

// Sees one segment with no separators, so the length limit applies to each path component and not
// to the whole path.
std::string expandSegment(std::string_view segment, const NamingContext& context) {
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < segment.size(); ++i) {
        // A "%" at the very end of the segment, and any other character, becomes a one-character
        // literal piece.
        if (segment[i] != '%' || i + 1 == segment.size()) {
            pieces.push_back({std::string(1, segment[i])});
            continue;
        }
        const char token = segment[i + 1];
        if (token == '%') {
            pieces.push_back({"%"});
        } else if (std::optional<std::string> value = tokenValue(token, context)) {
            pieces.push_back({*value, true, isNameToken(token)});
        } else {
            // An unknown token such as "%z" stays as the two characters "%z".
            pieces.push_back({std::string(segment.substr(i, 2))});
        }
        // Steps past the token letter that was already used.
        ++i;
    }
    // Pieces keep the raw values and are escaped only here, so the names can be shortened before
    // escaping and then joined again.
    auto join = [&] {
        std::string joined;
        for (const Piece& piece : pieces) {
            joined += piece.escape ? escapeFileName(piece.text) : piece.text;
        }
        return joined;
    };
    std::string expanded = join();
    // Most segments fit and return here with no fitting done.
    if (expanded.size() <= FILE_NAME_MAX_BYTES) {
        return expanded;
    }
    // Collects the raw name values in segment order. Everything else is counted at its escaped
    // length, as room that fitNameParts must leave free.
    std::vector<std::string> names;
    std::size_t fixed = 0;
    for (const Piece& piece : pieces) {
        if (piece.name) {
            names.push_back(piece.text);
        } else {
            fixed += piece.escape ? escapeFileName(piece.text).size() : piece.text.size();
        }
    }
    fitNameParts(names, fixed);
    // Writes the names left by fitNameParts back into the name pieces in the order they were
    // collected, then joins and escapes again.
    std::size_t next = 0;
    for (Piece& piece : pieces) {
        if (piece.name) {
            piece.text = names[next++];
        }
    }
    return join();
}

// For example, after "2024-01-01" with an empty before gives " (after 2024-01-01)". Two empty
// bounds give "", so the name has no parentheses.
std::string dateRangeText(std::string_view after, std::string_view before) {
    if (!after.empty() && !before.empty()) {
        return " (" + std::string(after) + " to " + std::string(before) + ")";
    }
    if (!after.empty()) {
        return " (after " + std::string(after) + ")";
    }
    if (!before.empty()) {
        return " (before " + std::string(before) + ")";
    }
    return {};
}

// For example, "chat [part 3].html" yields digits "3". "chat [part 3].tar.gz" fails on its second
// dot after "]", and "chat [part x]" fails on the non-digit.
bool endsWithPartMark(std::string_view name, std::string& digits) {
    // "… [part N]" optionally followed by ".ext" without further dots.
    std::size_t close = name.rfind(']');
    if (close == std::string_view::npos) {
        return false;
    }
    const std::string_view rest = name.substr(close + 1);
    // After "]" the name may hold nothing, or a single extension.
    if (!rest.empty() && (rest[0] != '.' || rest.find('.', 1) != std::string_view::npos)) {
        return false;
    }
    // Searching back from the close bracket finds the "[part " nearest to it.
    const std::size_t open = name.rfind("[part ", close);
    if (open == std::string_view::npos) {
        return false;
    }
    // 6 is the length of "[part ", so the view holds only what lies between that text and the "]".
    const std::string_view number = name.substr(open + 6, close - open - 6);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    digits = std::string(number);
    return true;
}

}  // namespace

std::string formatLocalDate() {
    // Takes the current time as milliseconds since the epoch and formats the year, month and day
    // from dateFields with zero padding, for example "2024-03-05".
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    const render::DateFields fields = render::dateFields(now, false);
    // Sixteen bytes hold "YYYY-MM-DD" and its terminator, with room for a longer year.
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", fields.year, fields.month, fields.day);
    return text;
}

std::string formatPath(std::string_view pathTemplate, const NamingContext& context) {
    std::string expanded;
    std::size_t start = 0;
    // Runs one step past the end so the text after the last separator is expanded too. Separators
    // are copied as written. An empty segment, such as the one between the slashes of "a//b",
    // expands to "".
    for (std::size_t i = 0; i <= pathTemplate.size(); ++i) {
        if (i == pathTemplate.size() || isSeparator(pathTemplate[i])) {
            expanded += expandSegment(pathTemplate.substr(start, i - start), context);
            if (i < pathTemplate.size()) {
                expanded += pathTemplate[i];
            }
            start = i + 1;
        }
    }
    return expanded;
}

// The tail (id, date range and extension) is never shortened; the three names share whatever room
// it leaves.
std::string defaultOutputFileName(const NamingContext& context, std::string_view extension) {
    const bool hasParent = context.parentName && !context.parentName->empty();
    // The category name is always passed to fitNameParts, even when empty, and is simply not
    // written when hasParent is false.
    std::vector<std::string> names{context.guildName, context.parentName.value_or(""), context.channelName};
    const std::string tail = " [" + context.channelId + "]" + dateRangeText(context.after, context.before) +
                             "." + std::string(extension);
    // Counts the bytes of the " - " joins: two of them (6 bytes) with a category, one (3 bytes)
    // without.
    const std::size_t separators = hasParent ? 6 : 3;
    fitNameParts(names, tail.size() + separators);
    std::string name = names[0];
    if (hasParent) {
        name += " - " + names[1];
    }
    name += " - " + names[2] + tail;
    // The whole assembled name is escaped, tail included.
    return escapeFileName(name);
}

ResolvedOutput resolveOutputFile(std::string_view pathTemplate, std::string_view extension,
                                 const NamingContext& context, const DirectoryTest& isDirectory) {
    const std::string expanded = formatPath(pathTemplate, context);
    // Tests the template, not its expansion, so a "." that arrives through a token value cannot
    // turn a directory template into a file.
    const bool hasExtension = !hasNoExtension(pathTemplate);
    bool existingDirectory = false;
    // Only a template with an extension needs the disk check; one without one is already a
    // directory.
    if (hasExtension) {
        try {
            // Uses the given DirectoryTest when it is set, and otherwise asks std::filesystem.
            existingDirectory = isDirectory ? isDirectory(expanded) : std::filesystem::is_directory(expanded);
        } catch (...) {
            existingDirectory = false;  // an unreadable place is treated as a file name
        }
    }
    // For example, "out/%G" has no extension and gives "out/<guild>/<default name>" with
    // isDirectory true. Trailing separators are stripped first, so "out/" gives "out/name" and not
    // "out//name".
    if (existingDirectory || !hasExtension || endsWithSeparator(expanded)) {
        return {std::string(withoutTrailingSeparators(expanded)) + "/" +
                    defaultOutputFileName(context, extension),
                true};
    }
    return {expanded, false};
}

// For example, target "exports/chat.html" with part name "chat [part 2].html" gives "exports/chat
// [part 2].html". Target "exports/chat" is returned unchanged.
std::string insertPartIndex(std::string_view target, std::string_view partFileName) {
    std::string digits;
    if (!endsWithPartMark(partFileName, digits) || hasNoExtension(target)) {
        return std::string(target);
    }
    // Because hasNoExtension was false, a dot exists after the last separator, so dot is not npos
    // and belongs to the file name.
    const std::size_t dot = target.rfind('.');
    return std::string(target.substr(0, dot)) + " [part " + digits + "]" + std::string(target.substr(dot));
}

OutputPathCheck validateOutputPath(std::string_view outputPath, std::size_t channelCount) {
    // A single channel cannot collide with itself, so any path passes.
    if (channelCount <= 1) {
        return {};
    }
    if (text::trimJsWhitespace(outputPath).empty()) {
        return {false, messages::Message("paths.outputMissing")};
    }
    // A template with a "%" token, a trailing separator or no extension is accepted for many
    // channels. A plain file path with an extension is refused, because every channel would be
    // written to that same file.
    if (outputPath.find('%') != std::string_view::npos || endsWithSeparator(outputPath) ||
        hasNoExtension(outputPath)) {
        return {};
    }
    return {false, messages::Message("paths.outputShared")};
}

}  // namespace sw::exporter
