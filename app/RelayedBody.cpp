#include "app/RelayedBody.h"

#include <algorithm>

#include "engine/net/Base64.h"

namespace sw::app {

void RelayedBody::makeRoomFor(std::size_t bytes) {
    const std::size_t text = net::base64EncodedLength(bytes);
    if (text > buffer_.capacity())
        buffer_.reserve(text);
}

void RelayedBody::expect(std::uint64_t length) {
    if (length <= limit_)
        makeRoomFor(static_cast<std::size_t>(length));
}

bool RelayedBody::append(std::string_view chunk) {
    if (chunk.size() > limit_ - buffer_.size())
        return false;
    const std::size_t size = buffer_.size() + chunk.size();
    // Grows by doubling, up to the limit, so that a body of unknown length is moved rarely.
    if (net::base64EncodedLength(size) > buffer_.capacity())
        makeRoomFor(std::min(std::max(size, 2 * buffer_.size()), limit_));
    buffer_.append(chunk);
    return true;
}

boost::json::string RelayedBody::takeBase64() {
    // Every append left room for the text.
    const std::size_t size = buffer_.size();
    buffer_.grow(net::base64EncodedLength(size) - size);
    net::base64EncodeInPlace(buffer_.data(), size);
    return std::move(buffer_);
}

}  // namespace sw::app
