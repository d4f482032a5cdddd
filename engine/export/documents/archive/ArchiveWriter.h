#pragma once

#include "engine/export/documents/MessageStore.h"

namespace sw::exporter {

// The archive format: every channel of an output goes into one SQLite archive (see
// engine/archive), one transaction per page.
std::shared_ptr<MessageStoreFile> openArchiveFile(const std::filesystem::path& file);

}  // namespace sw::exporter
