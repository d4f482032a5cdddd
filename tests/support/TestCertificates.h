#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>
#include <string>
#include <vector>

namespace sw::testing {

struct X509Deleter {
    void operator()(X509* cert) const { X509_free(cert); }
};
struct KeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

// A certificate and its private key, for a local HTTPS server.
struct ServerIdentity {
    std::unique_ptr<X509, X509Deleter> certificate;
    std::unique_ptr<EVP_PKEY, KeyDeleter> key;
};

// A throw-away certificate authority made at run time, so no key is ever committed. Clients trust
// it through HttpClient::Options::extraCaPem.
class TestCertificateAuthority {
  public:
    TestCertificateAuthority();

    // The authority's own certificate in PEM.
    std::string pem() const;

    // A server certificate for the given subject alternative names ("DNS:localhost", "IP:127.0.0.1").
    ServerIdentity issue(const std::vector<std::string>& names) const;

  private:
    ServerIdentity self_;
};

}  // namespace sw::testing
