#include "cli/serve/ServerSentEvents.h"

#include <algorithm>

namespace sw::serve {

std::string ServerSentEvents::frame(std::string_view event, const boost::json::value& payload) {
    // Serialized JSON holds no raw line breaks, so one data line carries the whole payload; the
    // event name is the program's own and is stripped of line breaks all the same.
    std::string name(event);
    std::erase_if(name, [](char c) { return c == '\n' || c == '\r'; });
    return "event: " + name + "\ndata: " + boost::json::serialize(payload) + "\n\n";
}

void ServerSentEvents::emit(std::string_view event, const boost::json::value& payload) {
    const std::string text = frame(event, payload);
    std::lock_guard lock(mutex_);
    for (const auto& stream : streams_) {
        std::lock_guard streamLock(stream->mutex_);
        // A reader that stopped reading is cut off rather than queued for without end.
        if (stream->pending_.size() + text.size() > MAX_PENDING)
            stream->closed_ = true;
        else
            stream->pending_ += text;
        stream->ready_.notify_all();
    }
}

std::shared_ptr<ServerSentEvents::Stream> ServerSentEvents::open() {
    auto stream = std::make_shared<Stream>();
    std::lock_guard lock(mutex_);
    stream->closed_ = closed_;
    streams_.push_back(stream);
    return stream;
}

void ServerSentEvents::close(const std::shared_ptr<Stream>& stream) {
    std::lock_guard lock(mutex_);
    std::erase(streams_, stream);
}

void ServerSentEvents::closeAll() {
    std::lock_guard lock(mutex_);
    closed_ = true;
    for (const auto& stream : streams_) {
        std::lock_guard streamLock(stream->mutex_);
        stream->closed_ = true;
        stream->ready_.notify_all();
    }
}

std::optional<std::string> ServerSentEvents::Stream::next(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    ready_.wait_for(lock, timeout, [this] { return closed_ || !pending_.empty(); });
    if (closed_)
        return std::nullopt;
    return std::exchange(pending_, {});
}

}  // namespace sw::serve
