/*
 * Lends libcurl easy handles: acquire reuses the most recently returned idle handle or makes a new
 * one, and each Lease's destructor hands its handle back.
 */
#include "engine/net/EasyHandlePool.h"

namespace sw::net {

EasyHandlePool::Lease::~Lease() {
    if (handle_ != nullptr)
        pool_->release(handle_);
}

EasyHandlePool::~EasyHandlePool() {
    for (CURL* handle : idle_)
        curl_easy_cleanup(handle);
}

EasyHandlePool::Lease EasyHandlePool::acquire() {
    {
        std::lock_guard lock(mutex_);
        if (!idle_.empty()) {
            CURL* handle = idle_.back();
            idle_.pop_back();
            return Lease(*this, handle);
        }
    }
    // Made outside the lock so other threads are not held up; a null handle yields a Lease whose
    // destructor skips release.
    return Lease(*this, curl_easy_init());
}

void EasyHandlePool::release(CURL* handle) {
    std::lock_guard lock(mutex_);
    try {
        idle_.push_back(handle);
    } catch (...) {
        curl_easy_cleanup(handle);
    }
}

}  // namespace sw::net
