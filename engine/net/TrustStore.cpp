#include "engine/net/TrustStore.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <climits>
#include <memory>
#include <utility>

namespace sw::net {
namespace {

struct BioDeleter {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct X509Deleter {
    void operator()(X509* certificate) const { X509_free(certificate); }
};

// Reads every certificate of the bundle; null when none could be read.
X509_STORE* parseBundle(const std::string& pem) {
    if (pem.size() > static_cast<std::size_t>(INT_MAX))
        return nullptr;
    X509_STORE* store = X509_STORE_new();
    std::unique_ptr<BIO, BioDeleter> input(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    if (store == nullptr || input == nullptr) {
        X509_STORE_free(store);
        return nullptr;
    }
    int added = 0;
    while (std::unique_ptr<X509, X509Deleter> certificate{
        PEM_read_bio_X509(input.get(), nullptr, nullptr, nullptr)}) {
        if (X509_STORE_add_cert(store, certificate.get()) == 1)
            ++added;
    }
    // The loop ends at the end of the bundle, which OpenSSL records as an error of its own.
    ERR_clear_error();
    if (added == 0) {
        X509_STORE_free(store);
        return nullptr;
    }
    // As libcurl sets up its own stores: a trusted certificate ends a chain even when it is not
    // a self-signed root.
    X509_STORE_set_flags(store, X509_V_FLAG_PARTIAL_CHAIN);
    return store;
}

}  // namespace

TrustStore::TrustStore(std::string pemBundle) : pem_(std::move(pemBundle)) {}

TrustStore::~TrustStore() {
    X509_STORE_free(store_);
}

X509_STORE* TrustStore::store() {
    std::call_once(parsed_, [this] { store_ = parseBundle(pem_); });
    return store_;
}

CURLcode TrustStore::installInto(CURL*, void* sslContext, void* self) {
    X509_STORE* store = static_cast<TrustStore*>(self)->store();
    if (store == nullptr)
        return CURLE_SSL_CACERT_BADFILE;
    // The context takes its own reference; the store is only read from here on, which OpenSSL
    // allows from any number of connections at once.
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslContext), store);
    return CURLE_OK;
}

}  // namespace sw::net
