/*
 * Tests a bare file name only against the reserved prefix and the media-folder suffix.
 */
#include "engine/export/paths/ReservedFileNames.h"

namespace sw::exporter {

bool isReservedFileName(std::string_view fileName) {
    return fileName.starts_with(PRODUCT_FILE_PREFIX) || fileName.ends_with(MEDIA_FOLDER_SUFFIX);
}

}  // namespace sw::exporter
