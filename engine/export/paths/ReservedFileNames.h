#pragma once

#include <string_view>

namespace sw::exporter {

// Every file the program keeps beside the documents starts so: the state file, its damaged
// copies and the temporary files of parts and of writes in progress.
inline constexpr std::string_view PRODUCT_FILE_PREFIX = ".scrollwise-";
// A document's media folder is its file name followed by this.
inline constexpr std::string_view MEDIA_FOLDER_SUFFIX = "_Files";

// Whether a document may not be given this file name because the program's own files use such
// names: a document written there would replace the state or a part, or hide a media folder.
bool isReservedFileName(std::string_view fileName);

}  // namespace sw::exporter
