#pragma once
// OpenSSL's libcrypto, opened the first time the app needs a cipher, a key
// derivation, a digest, Base64 text or secure random bytes. Most starts need
// none of them before the first screen, and a linked libcrypto is loaded and
// relocated before the window exists (well over a megabyte resident,
// thousands of symbol bindings).
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace app {

// The functions the app calls, with OpenSSL's own signatures.
struct CryptoLibrary {
  decltype(&::EVP_CIPHER_CTX_new) cipherContextNew;
  decltype(&::EVP_CIPHER_CTX_free) cipherContextFree;
  decltype(&::EVP_CipherInit_ex) cipherInit;
  decltype(&::EVP_CipherUpdate) cipherUpdate;
  decltype(&::EVP_CipherFinal_ex) cipherFinal;
  decltype(&::EVP_aes_256_cbc) aes256Cbc;
  decltype(&::EVP_sha256) sha256;
  decltype(&::EVP_md5) md5;
  decltype(&::EVP_Digest) digest;
  decltype(&::EVP_EncodeBlock) encodeBlock;
  decltype(&::PKCS5_PBKDF2_HMAC) pbkdf2Hmac;
  decltype(&::RAND_bytes) randomBytes;
  decltype(&::OPENSSL_cleanse) cleanse;
  decltype(&::ERR_get_error) errorCode;
  decltype(&::ERR_clear_error) clearErrors;
  decltype(&::ERR_reason_error_string) errorReason;
};

// Opens the library on the first call (from any thread); throws
// std::runtime_error naming what is missing when it cannot.
const CryptoLibrary& cryptoLibrary();

}  // namespace app
