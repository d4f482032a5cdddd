#include "app/RelayedBody.h"

#include <algorithm>
#include <boost/json/serialize.hpp>
#include <boost/json/value.hpp>

#include "app/CommandTable.h"
#include "engine/net/Base64.h"

namespace sw::app {
namespace {

// Room kept for the answer's members before the body (status, reason and headers). A response
// whose headers need more makes room once more when the answer is written, which moves only the
// body's bytes, not their text.
constexpr std::size_t MEMBERS_ROOM = 16 * 1024;
// Bodies up to this size (API answers, small images) grow as they come.
constexpr std::size_t SMALL_BODY = std::size_t{1} << 20;
constexpr std::string_view BODY_OPENING = R"("bodyBase64":")";
constexpr std::string_view BODY_CLOSING = R"("})";

std::size_t answerLength(std::size_t members, std::size_t bytes) {
    return members + BODY_OPENING.size() + net::base64EncodedLength(bytes) + BODY_CLOSING.size() +
           REPLY_ENVELOPE_LENGTH;
}

}  // namespace

void RelayedBody::makeRoomFor(std::size_t bytes) {
    const std::size_t room = answerLength(MEMBERS_ROOM, bytes);
    if (room > buffer_.capacity())
        buffer_.reserve(room);
}

void RelayedBody::expect(std::uint64_t length) {
    if (length <= limit_)
        makeRoomFor(static_cast<std::size_t>(length));
}

bool RelayedBody::append(std::string_view chunk) {
    if (chunk.size() > limit_ - buffer_.size())
        return false;
    // A body of unknown length grows by doubling while it is small. Past that it gets room for
    // the largest body accepted: the pages it does not reach are never touched, so the room costs
    // address space, not memory, and the body is not moved again, as each doubling does while
    // holding two copies.
    const std::size_t size = buffer_.size() + chunk.size();
    if (buffer_.capacity() < answerLength(MEMBERS_ROOM, size))
        makeRoomFor(size <= SMALL_BODY ? 2 * size : limit_);
    buffer_.append(chunk);
    return true;
}

std::string RelayedBody::takeAnswerText(int status, std::string_view statusText,
                                        const boost::json::object& headers) {
    boost::json::object members;
    members["status"] = status;
    members["statusText"] = statusText;
    members["headers"] = headers;
    std::string opening = boost::json::serialize(members);
    opening.back() = ',';  // the object goes on with the body
    opening += BODY_OPENING;

    const std::size_t bytes = buffer_.size();
    buffer_.reserve(opening.size() + net::base64EncodedLength(bytes) + BODY_CLOSING.size() +
                    REPLY_ENVELOPE_LENGTH);
    buffer_.resize(opening.size() + net::base64EncodedLength(bytes));
    net::base64EncodeInPlace(buffer_.data(), bytes, opening.size());
    std::ranges::copy(opening, buffer_.begin());
    buffer_ += BODY_CLOSING;
    return std::move(buffer_);
}

}  // namespace sw::app
