/*
 * Works out which folder an output path points at and sums up what earlier runs recorded there, so
 * the interface can offer a resume or a sync. A blank path, or a folder that still holds a %
 * token, gives an empty result.
 */
#include "engine/export/state/OutputFolderState.h"

#include <filesystem>

#include "engine/export/paths/PathArithmetic.h"
#include "engine/export/state/ExportStateStore.h"
#include "engine/text/JsWhitespace.h"

namespace sw::exporter {

OutputFolderState inspectOutputFolder(std::string_view outputPath) {
    OutputFolderState result;
    const std::string_view path = text::trimJsWhitespace(outputPath);
    if (path.empty()) {
        return result;
    }
    std::error_code error;
    // A path counts as a folder if it ends in a separator, has no extension, or is an existing
    // directory. Otherwise its parent is used, so "out/chat.html" gives "out".
    const bool directory = endsWithSeparator(path) || hasNoExtension(path) ||
                           std::filesystem::is_directory(std::string(path), error);
    std::string folder = directory ? std::string(withoutTrailingSeparators(path)) : getDirectoryName(path);
    // A % token means the folder depends on the channel, so no single state file applies.
    if (folder.find('%') != std::string::npos) {
        return result;
    }
    const StateReadResult state = readStateFile(folder);
    result.folder = std::move(folder);
    result.recorded = state.document.outputs.size();
    for (const OutputRecord& record : state.document.outputs) {
        if (!record.finished) {
            result.unfinished.push_back(record.channelName);
        }
    }
    return result;
}

}  // namespace sw::exporter
