#pragma once

#include <boost/json/string.hpp>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace sw::app {

// A relayed response's body, held once: the bytes arrive into the buffer that afterwards holds
// their Base64 text for the answer. Room for that text is made as the bytes come (at once when
// the response declares its length), so encoding moves nothing.
class RelayedBody {
  public:
    explicit RelayedBody(std::size_t limit) : limit_(limit) {}

    // A declared length beyond the limit makes no room; the body is refused as it arrives.
    void expect(std::uint64_t length);
    // False, and nothing kept of the chunk, when the body would grow past the limit.
    bool append(std::string_view chunk);
    void clear() { buffer_.clear(); }
    // The body's Base64 text; the body is empty afterwards.
    boost::json::string takeBase64();

  private:
    void makeRoomFor(std::size_t bytes);

    std::size_t limit_;
    boost::json::string buffer_;
};

}  // namespace sw::app
