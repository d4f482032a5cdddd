/*
 * Finds the exported HTML part in a folder that holds a given message. It reads the folder's state
 * file, keeps only the records of that channel's HTML outputs that have no fixed target, and scans
 * each of their published parts for the message's anchor attribute. The scan reads 1 MiB blocks
 * and carries a short tail from one block to the next, so a match that spans two blocks is still
 * found while memory stays bounded.
 */
#include "engine/export/state/ExportedPage.h"

#include <fstream>
#include <string>
#include <vector>

#include "engine/export/documents/DocumentFormats.h"
#include "engine/export/state/ExportStateStore.h"

namespace sw::exporter {

namespace {

bool fileContains(const std::filesystem::path& file, std::string_view needle) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    constexpr std::size_t BLOCK = 1 << 20;
    std::string window;
    std::vector<char> block(BLOCK);
    // The loop ends once a read hits the end of the file; the bytes of that last short read still
    // count, since gcount gives how many arrived.
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        window.append(block.data(), static_cast<std::size_t>(in.gcount()));
        if (window.find(needle) != std::string::npos) {
            return true;
        }
        // Keep what could be the start of a match that runs into the next block.
        if (window.size() >= needle.size()) {
            // Keeps the last needle.size() - 1 bytes. For a 20-byte needle, 19 bytes stay, which
            // is the most a match can have before the block boundary without having been found
            // already.
            window.erase(0, window.size() - needle.size() + 1);
        }
    }
    return false;
}

bool isHtml(const std::string& label) {
    const DocumentFormat* format = formatByLabel(label);
    return format != nullptr && format->extension == "html";
}

}  // namespace

std::string messageAnchor(std::string_view messageId) {
    return "chatlog__message-container-" + std::string(messageId);
}

bool documentHoldsMessage(const std::filesystem::path& document, std::string_view messageId) {
    // The needle includes the closing quote, so an id that is only a prefix of a longer id does
    // not match.
    return fileContains(document, "id=\"" + messageAnchor(messageId) + "\"");
}

std::optional<std::filesystem::path> findExportedPage(const std::filesystem::path& folder,
                                                      std::string_view channelId,
                                                      std::string_view messageId) {
    const StateReadResult state = readStateFile(folder.string());
    // A missing, unreadable or newer state gives no answer, even if the folder holds pages.
    if (state.status != StateStatus::Ok) {
        return std::nullopt;
    }
    for (const OutputRecord& record : state.document.outputs) {
        // Documents of a fixed file name are named by the run's path; only a folder's own names are
        // known from the state alone.
        if (record.channelId != channelId || !isHtml(record.format) || !record.target.empty()) {
            continue;
        }
        // Only parts from firstPart up to, but not including, published are searched. Parts still
        // under pending names are not in place yet.
        for (std::size_t part = record.firstPart; part < record.published; ++part) {
            const std::filesystem::path file = folder / record.partName(part);
            if (documentHoldsMessage(file, messageId)) {
                return file;
            }
        }
    }
    return std::nullopt;
}

}  // namespace sw::exporter
