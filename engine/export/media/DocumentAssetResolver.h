#pragma once

#include <memory>
#include <string>

#include "engine/export/ExportContext.h"
#include "engine/export/media/AssetDownloader.h"
#include "engine/export/paths/Platform.h"

namespace sw::exporter {

// The job's resolver: downloads through `downloader` and answers the path as the document should
// carry it — relative to the document's folder (absolute when that would climb out of it), as a
// URL for HTML documents. A failed download answers the remote address.
AssetResolver makeDocumentAssetResolver(std::shared_ptr<AssetDownloader> downloader, std::string documentDir,
                                        bool html, Platform platform);

// What the HTML resolver would have answered, from what the plain one (html false) answered for
// `url`: a local path as a URL; the remote address of a failed download as it is.
std::string htmlAssetText(const std::string& url, const std::string& plainAnswer, Platform platform);

}  // namespace sw::exporter
