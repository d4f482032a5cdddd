#pragma once

#include <boost/json.hpp>
#include <string_view>

namespace sw::app {

// Host-to-page events (export progress and the like). Implementations must be thread-safe:
// engine work emits from worker threads.
class EventSink {
  public:
    virtual ~EventSink() = default;
    virtual void emit(std::string_view event, const boost::json::value& payload) = 0;
};

}  // namespace sw::app
