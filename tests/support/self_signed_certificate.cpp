/*
 * Makes a P-256 key and an X.509 certificate with OpenSSL, signs the certificate with that same
 * key, writes both as PEM text in memory and lets GIO parse the result. The OpenSSL objects sit in
 * owning pointers, so when require throws at a failed step, what was made before it is freed.
 */
#include "tests/support/self_signed_certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <stdexcept>
#include <string>

namespace testing_support {
namespace {

template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;
using CertPtr = std::unique_ptr<X509, Deleter<X509, X509_free>>;
using BioPtr = std::unique_ptr<BIO, Deleter<BIO, BIO_free_all>>;
using ExtensionPtr = std::unique_ptr<X509_EXTENSION, Deleter<X509_EXTENSION, X509_EXTENSION_free>>;

void require(bool ok, const char* step) {
  if (!ok) throw std::runtime_error(std::string("making the test certificate failed at ") + step);
}

// The untyped `object` lets one function write both the certificate and the key; the callers'
// lambdas cast it back.
std::string pemOf(int (*write)(BIO*, void*), void* object) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  require(bio && write(bio.get(), object) == 1, "PEM");
  char* data = nullptr;
  const long size = BIO_get_mem_data(bio.get(), &data);
  // `data` points into the BIO's own memory, so it is copied before the BIO is freed on return.
  return std::string(data, static_cast<std::size_t>(size));
}

}  // namespace

GTlsCertificate* makeSelfSignedCertificate() {
  KeyPtr key(EVP_EC_gen("P-256"));
  require(key != nullptr, "key");
  CertPtr cert(X509_new());
  require(cert != nullptr, "certificate");
  // The version field counts from zero: 2 means version 3, which extensions require.
  require(X509_set_version(cert.get(), 2) == 1, "version");
  require(ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1) == 1, "serial");
  // Validity starts an hour in the past, so a small clock difference does not make the certificate
  // "not yet valid", and ends 24 hours from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 24 * 3600);
  // The name belongs to the certificate and must not be freed here.
  X509_NAME* name = X509_get_subject_name(cert.get());
  require(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>("localhost"), -1, -1,
                                     0) == 1,
          "name");
  require(X509_set_issuer_name(cert.get(), name) == 1, "issuer");
  ExtensionPtr names(
      X509V3_EXT_conf_nid(nullptr, nullptr, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1"));
  // The certificate takes a copy, so `names` still frees its own extension.
  require(names && X509_add_ext(cert.get(), names.get(), -1) == 1, "alternative names");
  require(X509_set_pubkey(cert.get(), key.get()) == 1, "public key");
  // Signing comes last because the signature covers the fields set above. It returns the
  // signature's size, hence the test for more than zero.
  require(X509_sign(cert.get(), key.get(), EVP_sha256()) > 0, "signature");

  const std::string pem =
      pemOf([](BIO* bio, void* c) { return PEM_write_bio_X509(bio, static_cast<X509*>(c)); },
            cert.get()) +
      pemOf(
          [](BIO* bio, void* k) {
            return PEM_write_bio_PrivateKey(bio, static_cast<EVP_PKEY*>(k), nullptr, nullptr, 0,
                                            nullptr, nullptr);
          },
          key.get());
  GError* error = nullptr;
  GTlsCertificate* certificate = g_tls_certificate_new_from_pem(pem.c_str(), -1, &error);
  if (certificate == nullptr) {
    const std::string message = error->message;
    g_error_free(error);
    throw std::runtime_error("GIO refused the test certificate: " + message);
  }
  return certificate;
}

}  // namespace testing_support
