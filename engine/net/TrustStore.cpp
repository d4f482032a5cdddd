#include "engine/net/TrustStore.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <climits>
#include <memory>
#include <stdexcept>

namespace sw::net {
namespace {

struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Deleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};

}  // namespace

TrustStore::TrustStore(std::string_view pemBundle) {
    if (pemBundle.size() > static_cast<std::size_t>(INT_MAX))
        throw std::runtime_error("the trusted certificate bundle is too large");
    store_ = X509_STORE_new();
    std::unique_ptr<BIO, BioDeleter> input(
        BIO_new_mem_buf(pemBundle.data(), static_cast<int>(pemBundle.size())));
    if (store_ == nullptr || input == nullptr) {
        X509_STORE_free(store_);
        throw std::runtime_error("out of memory while reading the trusted certificates");
    }
    int added = 0;
    while (std::unique_ptr<X509, X509Deleter> certificate{
        PEM_read_bio_X509(input.get(), nullptr, nullptr, nullptr)}) {
        if (X509_STORE_add_cert(store_, certificate.get()) == 1)
            ++added;
    }
    // The loop ends at the end of the bundle, which OpenSSL records as an error of its own.
    ERR_clear_error();
    if (added == 0) {
        X509_STORE_free(store_);
        throw std::runtime_error("the trusted certificate bundle holds no readable certificate");
    }
}

TrustStore::~TrustStore() {
    X509_STORE_free(store_);
}

CURLcode TrustStore::installInto(CURL*, void* sslContext, void* self) {
    // The context takes its own reference; the store is only read from here on, which OpenSSL
    // allows from any number of connections at once.
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslContext), static_cast<TrustStore*>(self)->store_);
    return CURLE_OK;
}

}  // namespace sw::net
