/*
 * Builds a throw-away certificate chain with OpenSSL. The authority constructor makes a P-256 key
 * and a self-signed CA certificate, and issue makes a fresh key and a leaf certificate signed by
 * the authority's key. Both use newCertificate for version, serial, validity and subject, then add
 * X.509v3 extensions through addExtension before signing with SHA-256. Any OpenSSL failure becomes
 * a std::runtime_error through check.
 */
#include "support/TestCertificates.h"

#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <atomic>
#include <stdexcept>

namespace sw::testing {
namespace {

void check(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("test certificate: ") + what);
}

std::unique_ptr<EVP_PKEY, KeyDeleter> newKey() {
    std::unique_ptr<EVP_PKEY, KeyDeleter> key(EVP_EC_gen("P-256"));
    check(key != nullptr, "key generation failed");
    return key;
}

void addExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The issuer certificate lets the authority key identifier extension find the issuer's subject
    // key identifier; for the authority itself, issuer and subject are the same certificate.
    X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
    check(extension != nullptr, "bad extension");
    const bool added = X509_add_ext(cert, extension, -1) == 1;
    // X509_add_ext stores its own copy, so the extension is freed before the result is checked,
    // and nothing leaks when adding fails.
    X509_EXTENSION_free(extension);
    check(added, "adding an extension failed");
}

std::unique_ptr<X509, X509Deleter> newCertificate(EVP_PKEY* key, const char* commonName, long serial) {
    std::unique_ptr<X509, X509Deleter> cert(X509_new());
    check(cert != nullptr, "out of memory");
    // The value 2 means X.509 v3, which the extensions need.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
    // Valid from an hour ago to seven days ahead, so small clock differences between test machines
    // do not reject it.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName),
                               -1, -1, 0);
    return cert;
}

}  // namespace

TestCertificateAuthority::TestCertificateAuthority() {
    self_.key = newKey();
    self_.certificate = newCertificate(self_.key.get(), "Scrollwise Test Authority", 1);
    X509* cert = self_.certificate.get();
    X509_set_issuer_name(cert, X509_get_subject_name(cert));
    addExtension(cert, cert, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert, cert, NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(cert, cert, NID_subject_key_identifier, "hash");
    check(X509_sign(cert, self_.key.get(), EVP_sha256()) > 0, "signing the authority failed");
}

std::string TestCertificateAuthority::pem() const {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    check(bio && PEM_write_bio_X509(bio.get(), self_.certificate.get()) == 1, "PEM output failed");
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(length));
}

ServerIdentity TestCertificateAuthority::issue(const std::vector<std::string>& names) const {
    // Shared by all authorities and threads, so every issued certificate gets a distinct serial,
    // starting at 101.
    static std::atomic<long> serial{100};
    ServerIdentity identity;
    identity.key = newKey();
    identity.certificate = newCertificate(identity.key.get(), "Scrollwise test server", ++serial);
    X509* cert = identity.certificate.get();
    X509* issuer = self_.certificate.get();
    X509_set_issuer_name(cert, X509_get_subject_name(issuer));
    std::string alternativeNames;
    for (const std::string& name : names)
        alternativeNames += (alternativeNames.empty() ? "" : ",") + name;
    addExtension(cert, issuer, NID_subject_alt_name, alternativeNames);
    addExtension(cert, issuer, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert, issuer, NID_ext_key_usage, "serverAuth");
    addExtension(cert, issuer, NID_authority_key_identifier, "keyid");
    check(X509_sign(cert, self_.key.get(), EVP_sha256()) > 0, "signing the server certificate failed");
    return identity;
}

}  // namespace sw::testing
