#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace sw::exporter {

// The HTML document exported into `folder` that holds a message of a channel (or thread), as the
// folder's state records that channel's HTML exports: the part whose markup carries the message's
// anchor. None when no HTML export of the channel in that folder holds the message.
std::optional<std::filesystem::path> findExportedPage(const std::filesystem::path& folder,
                                                      std::string_view channelId, std::string_view messageId);

// The anchor of a message in its HTML document.
std::string messageAnchor(std::string_view messageId);

// Whether an HTML document holds the message's anchor, read a block at a time so that a document
// of any size is searched in bounded memory.
bool documentHoldsMessage(const std::filesystem::path& document, std::string_view messageId);

}  // namespace sw::exporter
