/*
 * Locates each part of a channel's HTML document: its address relative to the site root and the id
 * of its first message, found by scanning the file for the first message anchor. pageOf then maps
 * a message id to a part by binary search over those first ids, which must ascend in part order.
 */
#include "engine/archive/site/ChannelPages.h"

#include <algorithm>
#include <charconv>
#include <fstream>

#include "engine/export/UriComponent.h"

namespace sw::archive {

namespace {

// Every message of a document opens with this attribute (see HtmlDocument::message).
constexpr std::string_view MESSAGE_ANCHOR = "data-message-id=\"";
constexpr std::size_t READ_SIZE = 64 * 1024;

std::string addressOf(const std::filesystem::path& root, const std::filesystem::path& file) {
    std::string address;
    for (const std::filesystem::path& segment : file.lexically_relative(root)) {
        address += address.empty() ? "" : "/";
        address += exporter::encodeUriComponent(segment.string());
    }
    return address;
}

// The id of the first message of a document; 0 for one without messages.
std::uint64_t firstMessageOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string text;
    std::string chunk(READ_SIZE, '\0');
    while (in.read(chunk.data(), static_cast<std::streamsize>(chunk.size())) || in.gcount() > 0) {
        text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
        const std::size_t at = text.find(MESSAGE_ANCHOR);
        if (at == std::string::npos) {
            // Keep the tail, in case the attribute is cut in two.
            text.erase(0, text.size() >= MESSAGE_ANCHOR.size() ? text.size() - MESSAGE_ANCHOR.size() + 1 : 0);
            continue;
        }
        // The anchor is found; parse only once its closing quote has been read, so the digits are
        // complete. from_chars stops at the quote and leaves id at 0 if no digit follows.
        if (text.find('"', at + MESSAGE_ANCHOR.size()) != std::string::npos) {
            std::uint64_t id = 0;
            std::from_chars(text.data() + at + MESSAGE_ANCHOR.size(), text.data() + text.size(), id);
            return id;
        }
        // Drop what comes before the anchor and read on until the quote arrives.
        text.erase(0, at);
    }
    return 0;
}

}  // namespace

std::uint32_t ChannelPages::pageOf(std::uint64_t messageId) const {
    // Example: first ids 100, 500, 900 and message 600: upper_bound lands on 900, so part 1; a
    // message before 100 gets part 0.
    const auto after = std::upper_bound(firstMessages.begin(), firstMessages.end(), messageId);
    return after == firstMessages.begin() ? 0 : static_cast<std::uint32_t>(after - firstMessages.begin() - 1);
}

ChannelPages readChannelPages(const std::filesystem::path& root,
                              const std::vector<std::filesystem::path>& parts) {
    ChannelPages pages;
    for (const std::filesystem::path& part : parts) {
        pages.addresses.push_back(addressOf(root, part));
        // A single part holds every message, so its file is not read and pageOf always answers 0.
        pages.firstMessages.push_back(parts.size() > 1 ? firstMessageOf(part) : 0);
    }
    return pages;
}

}  // namespace sw::archive
