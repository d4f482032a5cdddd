#pragma once

#include <curl/curl.h>

#include <array>
#include <mutex>

namespace sw::net {

// The DNS cache and TLS sessions every transfer of a client shares, guarded for use from many
// threads. Connections are not shared here (libcurl does not support sharing them between threads
// that transfer at the same time); the easy-handle pool keeps them instead.
class CurlShare {
  public:
    CurlShare();  // throws std::runtime_error when libcurl cannot set it up
    ~CurlShare();
    CurlShare(const CurlShare&) = delete;
    CurlShare& operator=(const CurlShare&) = delete;

    CURLSH* handle() const { return share_; }

  private:
    static void lock(CURL* easy, curl_lock_data data, curl_lock_access access, void* self);
    static void unlock(CURL* easy, curl_lock_data data, void* self);

    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
    CURLSH* share_ = nullptr;
};

}  // namespace sw::net
