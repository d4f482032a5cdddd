#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/EventSink.h"

namespace sw::serve {

// Host→page events for browsers: every event becomes one server-sent-events frame, queued for
// each open event stream. Emitting never blocks on a slow or vanished reader.
class ServerSentEvents final : public app::EventSink {
  public:
    // Frames waiting for one reader, at most.
    static constexpr std::size_t MAX_PENDING = 4 << 20;

    class Stream {
      public:
        // The frames queued so far, waiting up to `timeout` for the first; empty after a timeout.
        // nullopt once the hub is closed.
        std::optional<std::string> next(std::chrono::milliseconds timeout);

      private:
        friend class ServerSentEvents;
        std::mutex mutex_;
        std::condition_variable ready_;
        std::string pending_;
        bool closed_ = false;
    };

    void emit(std::string_view event, const boost::json::value& payload) override;

    std::shared_ptr<Stream> open();
    void close(const std::shared_ptr<Stream>& stream);
    // Ends every stream (the server is stopping).
    void closeAll();

    static std::string frame(std::string_view event, const boost::json::value& payload);

  private:
    std::mutex mutex_;
    std::vector<std::shared_ptr<Stream>> streams_;
    bool closed_ = false;
};

}  // namespace sw::serve
