#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sw::exporter {

// What earlier runs left in the folder an output path names, for the interface to offer a resume
// or a sync before the user starts.
struct OutputFolderState {
    std::string folder;                   // "" when the folder differs per channel (a %-token in it)
    std::vector<std::string> unfinished;  // channel names of outputs a stopped run left unfinished
    std::size_t recorded = 0;             // outputs recorded there
};
OutputFolderState inspectOutputFolder(std::string_view outputPath);

}  // namespace sw::exporter
