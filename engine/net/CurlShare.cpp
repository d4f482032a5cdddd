/*
 * Owns a libcurl share handle through which easy handles share the DNS cache and TLS sessions. The
 * constructor initialises libcurl once for the process, creates the handle and installs lock and
 * unlock callbacks. Those callbacks find this object through the user-data pointer and lock one
 * mutex per kind of shared data. The destructor releases the handle.
 */
#include "engine/net/CurlShare.h"

#include <stdexcept>
#include <string>

namespace sw::net {
namespace {

void initialiseCurlOnce() {
    // The function-local static runs curl_global_init only once, even across threads; a failed
    // result stays cached, so every later construction throws again.
    static const CURLcode result = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (result != CURLE_OK)
        throw std::runtime_error(std::string("libcurl could not start: ") + curl_easy_strerror(result));
}

}  // namespace

CurlShare::CurlShare() {
    initialiseCurlOnce();
    share_ = curl_share_init();
    if (share_ == nullptr)
        throw std::runtime_error("libcurl could not create a share handle");
    const bool configured =
        curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &CurlShare::lock) == CURLSHE_OK &&
        curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &CurlShare::unlock) == CURLSHE_OK &&
        curl_share_setopt(share_, CURLSHOPT_USERDATA, this) == CURLSHE_OK &&
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS) == CURLSHE_OK &&
        curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION) == CURLSHE_OK;
    if (!configured) {
        // The destructor does not run when a constructor throws, so the handle is released here.
        curl_share_cleanup(share_);
        throw std::runtime_error("libcurl could not configure its share handle");
    }
}

CurlShare::~CurlShare() {
    curl_share_cleanup(share_);
}

void CurlShare::lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
    // The requested access mode is ignored: both shared and exclusive requests take the same mutex
    // for that kind of data.
    static_cast<CurlShare*>(self)->locks_[static_cast<std::size_t>(data)].lock();
}

void CurlShare::unlock(CURL*, curl_lock_data data, void* self) {
    static_cast<CurlShare*>(self)->locks_[static_cast<std::size_t>(data)].unlock();
}

}  // namespace sw::net
