#pragma once

#include <curl/curl.h>
#include <openssl/types.h>

#include <mutex>
#include <string>

namespace sw::net {

// The certificate authorities one client trusts, parsed once, on the first TLS connection, and
// handed to every TLS connection after it. A PEM bundle given to libcurl as a blob is copied into
// each transfer's connection set-up (twice, for the origin and the proxy), which costs more than a
// plain loopback request itself.
class TrustStore {
  public:
    explicit TrustStore(std::string pemBundle);
    ~TrustStore();
    TrustStore(const TrustStore&) = delete;
    TrustStore& operator=(const TrustStore&) = delete;

    const std::string& pem() const { return pem_; }

    // libcurl's SSL context hook (CURLOPT_SSL_CTX_FUNCTION, with this store as its data): makes
    // the new context verify against this store alone. A bundle without one readable certificate
    // fails the connection.
    static CURLcode installInto(CURL* easy, void* sslContext, void* self);

  private:
    X509_STORE* store();  // null when the bundle could not be read

    std::string pem_;
    std::once_flag parsed_;
    X509_STORE* store_ = nullptr;
};

}  // namespace sw::net
