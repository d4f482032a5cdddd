#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/messages/Message.h"

namespace sw::exporter {

// What a path template knows about one channel (from its catalogue record).
struct NamingContext {
    std::string guildId;  // "0" for direct messages
    std::string guildName;
    std::string channelId;
    std::string channelName;
    std::optional<std::string> parentId;
    std::optional<std::string> parentName;
    std::optional<std::int64_t> position;
    std::optional<std::int64_t> parentPosition;  // never known to the runner
    std::string after;                           // the bounds with "-" for "/": "2024-01-31 23:59:59"
    std::string before;
};

// Expands the template's tokens: %g %G guild id and name, %t %T category id and name, %c %C
// channel id and name, %p %P channel and category position, %a %b the bounds, %d today's date,
// %% a "%". Values are made safe as file names (they cannot add a separator); another "%" pair
// stays as written. A path segment that would outgrow the file system's limit has its names
// shortened.
std::string formatPath(std::string_view pathTemplate, const NamingContext& context);

// Today's date in local time, "YYYY-MM-DD".
std::string formatLocalDate();

// "{guild}[ - {parent}] - {channel} [{id}][ ({after} to {before})].{extension}", made safe.
std::string defaultOutputFileName(const NamingContext& context, std::string_view extension);

struct ResolvedOutput {
    std::string path;  // in directory mode: a file named by defaultOutputFileName in the directory
    bool isDirectory = false;
};

using DirectoryTest = std::function<bool(const std::string& path)>;

// The file (or, in directory mode, the directory) a channel's document goes to. A template names
// a directory when it has no extension, ends with a separator, or expands to an existing
// directory. `extension` is the format's, for the default file name.
ResolvedOutput resolveOutputFile(std::string_view pathTemplate, std::string_view extension,
                                 const NamingContext& context, const DirectoryTest& isDirectory = {});

// For a part file name from the job ("… [part 2].html"): the target with " [part 2]" before its
// extension. Otherwise, or when the target has no extension, the target unchanged.
std::string insertPartIndex(std::string_view target, std::string_view partFileName);

struct OutputPathCheck {
    bool ok = true;
    messages::Message message;  // paths.outputMissing or paths.outputShared when not ok
};

// Whether one output path can take `channelCount` channels without them overwriting each other.
OutputPathCheck validateOutputPath(std::string_view outputPath, std::size_t channelCount);

}  // namespace sw::exporter
