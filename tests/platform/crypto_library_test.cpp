#include "app/platform/crypto_library.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace app {
namespace {

std::string hex(const unsigned char* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 0x0f];
  }
  return text;
}

// Opened at run time, each pointer must land on the function of its name:
// known answers (a digest, Base64, a key derivation) and a cipher round trip
// go through every one the app uses.
TEST(CryptoLibrary, ResolvesEachFunctionToItsNamesake) {
  const CryptoLibrary& crypto = cryptoLibrary();
  EXPECT_EQ(&crypto, &cryptoLibrary()) << "opened once, then shared";

  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int digestSize = 0;
  ASSERT_EQ(crypto.digest("abc", 3, digest.data(), &digestSize, crypto.md5(), nullptr), 1);
  EXPECT_EQ(hex(digest.data(), digestSize), "900150983cd24fb0d6963f7d28e17f72");

  std::array<unsigned char, 9> text{};
  const unsigned char foobar[] = {'f', 'o', 'o', 'b', 'a', 'r'};
  EXPECT_EQ(crypto.encodeBlock(text.data(), foobar, 6), 8);
  EXPECT_STREQ(reinterpret_cast<const char*>(text.data()), "Zm9vYmFy");

  // PBKDF2-HMAC-SHA-256 ("password", "salt", 1 iteration, 32 bytes).
  std::array<unsigned char, 32> key{};
  const unsigned char salt[] = {'s', 'a', 'l', 't'};
  ASSERT_EQ(crypto.pbkdf2Hmac("password", 8, salt, 4, 1, crypto.sha256(), 32, key.data()), 1);
  EXPECT_EQ(hex(key.data(), key.size()),
            "120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");

  std::array<unsigned char, 16> random{};
  ASSERT_EQ(crypto.randomBytes(random.data(), static_cast<int>(random.size())), 1);
  EXPECT_NE(random, (std::array<unsigned char, 16>{}));

  // AES-256-CBC under that key and a zero IV; false when the cipher refuses.
  const std::array<unsigned char, 16> iv{};
  const auto run = [&](int encrypting, const std::string& input, std::string& output) {
    EVP_CIPHER_CTX* ctx = crypto.cipherContextNew();
    output.assign(input.size() + 16, '\0');
    auto* bytes = reinterpret_cast<unsigned char*>(output.data());
    int updated = 0;
    int finished = 0;
    const bool done =
        crypto.cipherInit(ctx, crypto.aes256Cbc(), nullptr, key.data(), iv.data(), encrypting) == 1 &&
        crypto.cipherUpdate(ctx, bytes, &updated, reinterpret_cast<const unsigned char*>(input.data()),
                            static_cast<int>(input.size())) == 1 &&
        crypto.cipherFinal(ctx, bytes + updated, &finished) == 1;
    crypto.cipherContextFree(ctx);
    output.resize(done ? static_cast<std::size_t>(updated + finished) : 0);
    return done;
  };
  const std::string plain = "sixteen bytes!!!";
  std::string sealed;
  std::string opened;
  ASSERT_TRUE(run(1, plain, sealed));
  EXPECT_EQ(sealed.size(), 32u) << "one block of text and one of PKCS#7 fill";
  ASSERT_TRUE(run(0, sealed, opened));
  EXPECT_EQ(opened, plain);

  // The error queue: a wrong key's "bad decrypt" is readable, then cleared.
  key[0] ^= 1;
  EXPECT_FALSE(run(0, sealed, opened));
  const unsigned long code = crypto.errorCode();
  ASSERT_NE(code, 0u);
  EXPECT_STREQ(crypto.errorReason(code), "bad decrypt");
  crypto.clearErrors();
  EXPECT_EQ(crypto.errorCode(), 0u);

  crypto.cleanse(key.data(), key.size());
  EXPECT_EQ(key, (std::array<unsigned char, 32>{}));
}

}  // namespace
}  // namespace app
