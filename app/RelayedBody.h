#pragma once

#include <boost/json/object.hpp>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace sw::app {

// A relayed response's body, held once: the bytes arrive into the buffer that afterwards holds the
// answer's whole JSON text, their Base64 text included, and then becomes the bridge's reply. Room
// for all of it is made before the first byte, so nothing is ever moved to a second buffer.
class RelayedBody {
  public:
    explicit RelayedBody(std::size_t limit) : limit_(limit) {}

    // A declared length within the limit makes room for that much; beyond it, the body is refused
    // as it arrives.
    void expect(std::uint64_t length);
    // False, and nothing kept of the chunk, when the body would grow past the limit.
    bool append(std::string_view chunk);
    void clear() { buffer_.clear(); }
    // The answer {status, statusText, headers, bodyBase64} as JSON text, ready for the reply; the
    // body is empty afterwards.
    std::string takeAnswerText(int status, std::string_view statusText, const boost::json::object& headers);

  private:
    void makeRoomFor(std::size_t bytes);

    std::size_t limit_;
    std::string buffer_;
};

}  // namespace sw::app
