#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sw::exporter {

// When a part closes: after maxMessages messages, or once its messages' text reached maxBytes
// UTF-16 code units. The side that does not limit holds NO_LIMIT.
struct PartitionLimit {
    static constexpr std::uint64_t NO_LIMIT = 9007199254740991ULL;  // 2^53 - 1
    std::uint64_t maxMessages = NO_LIMIT;
    std::uint64_t maxBytes = NO_LIMIT;

    bool operator==(const PartitionLimit&) const = default;
};

// "10mb", "1,5 kb", "500KB", "100b": bytes in decimal powers (G, M, K). Nothing otherwise.
std::optional<std::uint64_t> tryParseFileSizeBytes(std::string_view text);

// A size, else a whole number of messages, else nothing (no partitioning). A limit of zero also
// means no partitioning: a part could never hold a message.
std::optional<PartitionLimit> parsePartitionLimit(std::string_view text);

// How the settings' partition value is read: not at all, as a number of messages, or as a size (a
// bare number of messages is accepted there too).
enum class PartitionMode { None, Count, Size };

std::optional<PartitionLimit> partitionLimitFrom(PartitionMode mode, std::string_view value);

}  // namespace sw::exporter
