#include "engine/export/SharedReads.h"

namespace sw::exporter {

net::HttpResponse SharedReads::get(const std::string& endpoint, const Fetch& fetch) {
    std::promise<net::HttpResponse> promise;
    std::shared_future<net::HttpResponse> answer;
    bool first = false;
    {
        std::lock_guard lock(mutex_);
        auto found = answers_.find(endpoint);
        if (found == answers_.end()) {
            answer = promise.get_future().share();
            answers_.emplace(endpoint, answer);
            first = true;
        } else {
            answer = found->second;
        }
    }
    if (first) {
        try {
            promise.set_value(fetch());
        } catch (...) {
            promise.set_exception(std::current_exception());
        }
    }
    return answer.get();
}

}  // namespace sw::exporter
