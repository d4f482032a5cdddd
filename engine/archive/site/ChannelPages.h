#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sw::archive {

// The parts of one channel's document in a site: where each is, and which messages it holds.
struct ChannelPages {
    std::vector<std::string> addresses;        // from the site's root, each segment percent-encoded
    std::vector<std::uint64_t> firstMessages;  // the id of each part's first message

    // The part that holds a message: the last one that starts at or before it.
    std::uint32_t pageOf(std::uint64_t messageId) const;
};

// Reads the parts of a channel's document (in part order, oldest messages first) written below
// the site's root: each part's first message anchor tells where it starts.
ChannelPages readChannelPages(const std::filesystem::path& root,
                              const std::vector<std::filesystem::path>& parts);

}  // namespace sw::archive
