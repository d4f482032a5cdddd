#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/fake-discord/MessageSource.h"

namespace sw::fake {

// The query of GET /channels/{id}/messages. At most one cursor is used: around, else before,
// else after; with none the newest messages are listed.
struct PageQuery {
    int limit = 50;
    std::optional<std::uint64_t> before;
    std::optional<std::uint64_t> after;
    std::optional<std::uint64_t> around;
};

// Indexes of the page, newest first whatever the cursor, as Discord lists them: `after` takes the
// `limit` messages just above the cursor (the oldest ones), `before` the `limit` just below it.
std::vector<std::size_t> selectPage(const MessageSource& messages, const PageQuery& query);

}  // namespace sw::fake
