#include "app/platform/crypto_library.h"

#include <gmodule.h>
#include <openssl/opensslv.h>

#include <stdexcept>
#include <string>

namespace app {
namespace {

#define APP_STRINGIFY_VALUE(x) #x
#define APP_STRINGIFY(x) APP_STRINGIFY_VALUE(x)
// The library of the headers the app was built with ("libcrypto.so.3").
constexpr const char* kLibraryName = "libcrypto.so." APP_STRINGIFY(OPENSSL_SHLIB_VERSION);
#undef APP_STRINGIFY
#undef APP_STRINGIFY_VALUE

template <typename Function>
void resolve(GModule* module, const char* name, Function& into) {
  gpointer symbol = nullptr;
  if (!g_module_symbol(module, name, &symbol) || symbol == nullptr) {
    throw std::runtime_error(std::string(kLibraryName) + " lacks " + name);
  }
  into = reinterpret_cast<Function>(symbol);
}

CryptoLibrary open() {
  // Never closed: the functions stay in use for the rest of the run.
  GModule* module = g_module_open(kLibraryName, G_MODULE_BIND_LOCAL);
  if (module == nullptr) {
    throw std::runtime_error(std::string("cannot open ") + kLibraryName + ": " + g_module_error());
  }
  g_module_make_resident(module);
  CryptoLibrary library{};
  resolve(module, "EVP_CIPHER_CTX_new", library.cipherContextNew);
  resolve(module, "EVP_CIPHER_CTX_free", library.cipherContextFree);
  resolve(module, "EVP_CipherInit_ex", library.cipherInit);
  resolve(module, "EVP_CipherUpdate", library.cipherUpdate);
  resolve(module, "EVP_CipherFinal_ex", library.cipherFinal);
  resolve(module, "EVP_aes_256_cbc", library.aes256Cbc);
  resolve(module, "EVP_sha256", library.sha256);
  resolve(module, "EVP_md5", library.md5);
  resolve(module, "EVP_Digest", library.digest);
  resolve(module, "EVP_EncodeBlock", library.encodeBlock);
  resolve(module, "PKCS5_PBKDF2_HMAC", library.pbkdf2Hmac);
  resolve(module, "RAND_bytes", library.randomBytes);
  resolve(module, "OPENSSL_cleanse", library.cleanse);
  resolve(module, "ERR_get_error", library.errorCode);
  resolve(module, "ERR_clear_error", library.clearErrors);
  resolve(module, "ERR_reason_error_string", library.errorReason);
  return library;
}

}  // namespace

const CryptoLibrary& cryptoLibrary() {
  // A failed open throws out of the initialiser, so the next call tries again.
  static const CryptoLibrary library = open();
  return library;
}

}  // namespace app
