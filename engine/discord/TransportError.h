#pragma once

#include <stdexcept>
#include <string>

namespace sw::discord {

// A Discord request that got no HTTP answer at all (connection refused or dropped, TLS failure,
// time-out); the message is the HTTP client's own description.
class TransportError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace sw::discord
