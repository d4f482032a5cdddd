#pragma once

#include <memory>

#include "engine/archive/ArchiveReader.h"
#include "engine/discord/Endpoints.h"
#include "engine/export/media/HttpAssetDownload.h"

namespace sw::exporter {

// The downloader's way to an archive's media: the file an earlier export stored for the address,
// copied from beside the archive in one piece; never a request. An address the archive holds no
// file for, or whose file is gone or lies outside the archive's folder, is not stored, and `warn`
// is told ("media.notInArchive" with the file's name), so that the document's remote address is
// explained; the files every page shares (fonts, emoji images) are reported by the downloader as
// they are for a download. A file larger than the address's declared size is refused as a
// download's is.
AssetDownload archiveAssetCopy(std::shared_ptr<archive::ArchiveReader> archive, discord::Endpoints endpoints,
                               AssetDownloadWarning warn = {});

}  // namespace sw::exporter
