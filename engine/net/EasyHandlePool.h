#pragma once

#include <curl/curl.h>

#include <mutex>
#include <vector>

namespace sw::net {

// Idle libcurl easy handles. A handle keeps its open connections between transfers, so handing the
// same handles out again is what lets requests from any thread reuse connections.
class EasyHandlePool {
  public:
    class Lease {
      public:
        Lease(EasyHandlePool& pool, CURL* handle) : pool_(&pool), handle_(handle) {}
        Lease(Lease&& other) noexcept : pool_(other.pool_), handle_(other.handle_) {
            other.handle_ = nullptr;
        }
        Lease& operator=(Lease&&) = delete;
        ~Lease();

        CURL* get() const { return handle_; }

      private:
        EasyHandlePool* pool_;
        CURL* handle_;
    };

    EasyHandlePool() = default;
    ~EasyHandlePool();
    EasyHandlePool(const EasyHandlePool&) = delete;
    EasyHandlePool& operator=(const EasyHandlePool&) = delete;

    // A handle for one transfer; get() is null when libcurl could not make a new one.
    Lease acquire();

  private:
    void release(CURL* handle);

    std::mutex mutex_;
    std::vector<CURL*> idle_;
};

}  // namespace sw::net
