#pragma once

#include <curl/curl.h>
#include <openssl/types.h>

#include <string_view>

namespace sw::net {

// The certificate authorities one client trusts, parsed once and handed to every TLS connection it
// opens. A PEM bundle given to libcurl as a blob is copied into each transfer's connection set-up
// (twice, for the origin and the proxy), which costs more than a plain loopback request itself.
class TrustStore {
  public:
    // Throws std::runtime_error when the bundle holds no readable certificate or memory runs out.
    explicit TrustStore(std::string_view pemBundle);
    ~TrustStore();
    TrustStore(const TrustStore&) = delete;
    TrustStore& operator=(const TrustStore&) = delete;

    // libcurl's SSL context hook (CURLOPT_SSL_CTX_FUNCTION, with this store as its data): makes
    // the new context verify against this store alone.
    static CURLcode installInto(CURL* easy, void* sslContext, void* self);

  private:
    X509_STORE* store_ = nullptr;
};

}  // namespace sw::net
