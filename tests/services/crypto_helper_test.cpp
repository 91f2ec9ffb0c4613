/*
 * Checks the encrypted text format from the outside: base64 over 16 bytes of salt, 16 bytes of IV
 * and the padded cipher blocks. Round trips show that encrypt and decrypt agree, while a fixed
 * text and key values from other implementations catch a change made alike on both sides. The
 * failure tests go through formatErrorOf, which turns the expected FormatError into its message,
 * so that a bad decode, a short payload and a failed decryption are told apart by their wording.
 * The last suite covers decryptOrPassthrough, which hands back its input when decryption fails.
 */
#include "app/services/crypto_helper.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/platform/base64.h"

namespace app {
namespace {

// Compared as a whole message, unlike kFailedPrefix, which is followed by the text of the
// underlying error.
constexpr char kTooShort[] = "密文数据太短";
constexpr char kFailedPrefix[] = "解密失败（密码错误或数据损坏）: ";

// Runs `call` and returns the FormatError's message; fails the test if it
// returns or throws anything else.
template <typename Call>
std::string formatErrorOf(Call call) {
  try {
    call();
  } catch (const FormatError& error) {
    return error.what();
  }
  // This failure is not fatal, so the caller goes on with an empty message. BadFillTest's two
  // checks would accept that empty message, so there this line is what fails the test.
  ADD_FAILURE() << "no FormatError";
  return {};
}

// Gives the raw bytes, so that tests can measure them and cut out the salt at 0 to 15 and the IV
// at 16 to 31.
std::string payloadOf(const std::string& text) {
  return base64Decode(text);
}

struct PlaintextCase {
  std::string name;
  std::string plaintext;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PlaintextCase.
void PrintTo(const PlaintextCase& c, std::ostream* os) {
  *os << c.name;
}

class CryptoRoundTripTest : public ::testing::TestWithParam<PlaintextCase> {};

// PKCS#7 always adds padding, so a plaintext of n bytes takes
// 16 · (n / 16 + 1) bytes after the 32 of salt and IV.
TEST_P(CryptoRoundTripTest, DecryptsToThePlaintextWithWholePaddedBlocks) {
  const std::string& plaintext = GetParam().plaintext;
  const std::string text = CryptoHelper::encrypt(plaintext, "面板密钥 passphrase");
  // For example, 15 bytes give 32 + 16 = 48, while 16 bytes give 32 + 32 = 64, because a full
  // block is followed by a block of padding.
  EXPECT_EQ(payloadOf(text).size(), 32 + 16 * (plaintext.size() / 16 + 1));
  EXPECT_EQ(CryptoHelper::decrypt(text, "面板密钥 passphrase"), plaintext);
}

// The lengths 0, 1, 15, 16 and 17 sit around the block boundary. EmbeddedNul passes its length of
// 3, since a string built from the bare literal would end at the NUL. The names become part of the
// test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Plaintexts, CryptoRoundTripTest,
    ::testing::Values(PlaintextCase{"Empty", ""}, PlaintextCase{"OneByte", "x"},
                      PlaintextCase{"FifteenBytes", std::string(15, 'a')},
                      PlaintextCase{"OneBlock", std::string(16, 'b')},
                      PlaintextCase{"SeventeenBytes", std::string(17, 'c')},
                      PlaintextCase{"Json", R"({"status":"success","data":{"token":"t"}})"},
                      PlaintextCase{"Chinese", "节点选择 自动选择（推荐） 🇭🇰"},
                      PlaintextCase{"EmbeddedNul", std::string("a\0b", 3)},
                      PlaintextCase{"FourKilobytes", std::string(4096, 'z')}),
    [](const auto& info) { return info.param.name; });

TEST(CryptoHelper, EmptyPlaintextIsFortyEightBytes) {
  EXPECT_EQ(payloadOf(CryptoHelper::encrypt("", "k")).size(), 48u);
}

// Salt and IV are read back from fixed offsets in the payload. Comparing the two within one text
// also catches a single random draw being used for both.
TEST(CryptoHelper, EachEncryptionDrawsItsOwnSaltAndIv) {
  const std::string first = CryptoHelper::encrypt("same text", "k");
  const std::string second = CryptoHelper::encrypt("same text", "k");
  EXPECT_NE(first, second);
  EXPECT_NE(payloadOf(first).substr(0, 16), payloadOf(second).substr(0, 16)) << "salt reused";
  EXPECT_NE(payloadOf(first).substr(16, 16), payloadOf(second).substr(16, 16)) << "IV reused";
  EXPECT_NE(payloadOf(first).substr(0, 16), payloadOf(first).substr(16, 16)) << "IV equals salt";
  EXPECT_EQ(CryptoHelper::decrypt(first, "k"), "same text");
  EXPECT_EQ(CryptoHelper::decrypt(second, "k"), "same text");
}

// Made by an independent implementation with salt 00..0f and IV 64..73.
TEST(CryptoHelper, DecryptsAKnownText) {
  // A round trip would still pass if encrypt and decrypt changed their layout or key derivation
  // together; this fixed text would not, and neither would texts stored earlier.
  EXPECT_EQ(CryptoHelper::decrypt("AAECAwQFBgcICQoLDA0OD2RlZmdoaWprbG1ub3BxcnN3bBrjoBvcMAwLc9SBKFb3"
                                  "mNuRauMcGJrhqIt7I3VUADpp59ej7vFOsJoiEe7Qe3o=",
                                  "correct horse"),
            R"({"status":"success","data":"节点"})");
}

// The salt holds raw bytes, and keyHex has two lower-case digits for each key byte.
struct KeyCase {
  std::string passphrase;
  std::string salt;
  std::string keyHex;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
  *os << '"' << c.passphrase << '"';
}

// Sixteen consecutive byte values: 0 gives 00 to 0f, and 16 gives 10 to 1f.
std::string countingBytes(int first) {
  std::string bytes;
  for (int i = 0; i < 16; ++i) bytes += static_cast<char>(first + i);
  return bytes;
}

class DeriveKeyTest : public ::testing::TestWithParam<KeyCase> {};

// Calls the derivation directly, so a failure here points at the key and not at the cipher or the
// text format.
TEST_P(DeriveKeyTest, MatchesPbkdf2HmacSha256With10000Iterations) {
  const std::string& salt = GetParam().salt;
  // The salt is passed with its length, so zero bytes inside it count like others.
  const CryptoHelper::Key key = CryptoHelper::_deriveKey(
      GetParam().passphrase, {reinterpret_cast<const unsigned char*>(salt.data()), salt.size()});
  std::string hex;
  // The unsigned type keeps b >> 4 within 0 to 15, a valid index into kDigits; byte 0xe5 becomes
  // "e5".
  for (unsigned char b : key) {
    static constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[b >> 4];
    hex += kDigits[b & 15];
  }
  EXPECT_EQ(hex, GetParam().keyHex);
}

// Values from Python's hashlib.pbkdf2_hmac.
INSTANTIATE_TEST_SUITE_P(
    IndependentValues, DeriveKeyTest,
    ::testing::Values(KeyCase{"correct horse", countingBytes(0),
                              "e515070e0353a7db013961984b87babb9edccff4aadff4d081a0cfffc316e8bf"},
                      KeyCase{"面板密钥", countingBytes(16),
                              "d86cd8af2f5ce733ec8934234d2fd8625af2e4e5989324eb9c4139f0b2090b03"},
                      KeyCase{"", std::string(16, '\0'),
                              "3514d20b275440540e0b0aeddfa7de98d770cac8b814b8b4cfcfaf04cf4a050e"}));

struct ShortCase {
  std::size_t bytes;
  bool tooShort;
};

void PrintTo(const ShortCase& c, std::ostream* os) {
  *os << c.bytes << " bytes";
}

class ShortPayloadTest : public ::testing::TestWithParam<ShortCase> {};

// 33 to 47 bytes pass the length check but are no whole cipher block.
TEST_P(ShortPayloadTest, FailsWithTheMatchingMessage) {
  // The byte value is arbitrary: these payloads are refused for their length, before their content
  // could matter.
  const std::string text = base64Encode(std::string(GetParam().bytes, '\x5a'));
  const std::string message = formatErrorOf([&] { CryptoHelper::decrypt(text, "k"); });
  if (GetParam().tooShort) {
    EXPECT_EQ(message, kTooShort);
  } else {
    EXPECT_TRUE(message.starts_with(kFailedPrefix)) << message;
    EXPECT_GT(message.size(), std::string(kFailedPrefix).size()) << "no underlying error text";
  }
}

// 32 bytes are a salt and an IV with no ciphertext, which still counts as too short. The shortest
// payload that encrypt makes has 48.
INSTANTIATE_TEST_SUITE_P(Lengths, ShortPayloadTest,
                         ::testing::Values(ShortCase{0, true}, ShortCase{1, true},
                                           ShortCase{32, true}, ShortCase{33, false},
                                           ShortCase{47, false}));

// A wrong key shows up as bad padding or, when the garbage happens to end in valid padding, as
// invalid UTF-8. The 51-byte plaintext fills 4 blocks, which makes garbage that passes both checks
// very unlikely.
TEST(CryptoHelper, WrongPassphraseFailsInsteadOfReturningGarbage) {
  const std::string text =
      CryptoHelper::encrypt(R"({"status":"success","data":["node one","node two"]})", "right");
  const std::string message = formatErrorOf([&] { CryptoHelper::decrypt(text, "wrong"); });
  EXPECT_TRUE(message.starts_with(kFailedPrefix)) << message;
  EXPECT_GT(message.size(), std::string(kFailedPrefix).size()) << "no underlying error text";
}

TEST(CryptoHelper, PlaintextThatIsNotUtf8FailsToDecrypt) {
  // The passphrase is right and the padding valid, so the error comes from the UTF-8 check after
  // decryption. "ok " takes bytes 0 to 2, which puts the first bad byte at 3.
  const std::string text = CryptoHelper::encrypt("ok \xff\xfe", "k");
  EXPECT_EQ(formatErrorOf([&] { CryptoHelper::decrypt(text, "k"); }),
            std::string(kFailedPrefix) + "invalid UTF-8 at byte 3");
}

TEST(CryptoHelper, AcceptsTheUrlSafeAlphabet) {
  // Draw until the text has a symbol that differs between the alphabets.
  std::string text;
  // The 48-byte payload makes 64 symbols, and about one draw in eight has neither "+" nor "/", so
  // 50 draws are ample. The empty start value lets the first pass run.
  for (int i = 0; i < 50 && text.find_first_of("+/") == std::string::npos; ++i) {
    text = CryptoHelper::encrypt("url safe", "k");
  }
  // Without such a symbol the replacement below would change nothing and the test would prove
  // nothing.
  ASSERT_NE(text.find_first_of("+/"), std::string::npos);
  for (char& c : text) {
    if (c == '+') c = '-';
    if (c == '/') c = '_';
  }
  EXPECT_EQ(CryptoHelper::decrypt(text, "k"), "url safe");
}

class BadFillTest : public ::testing::TestWithParam<std::string> {};

// A 20-byte plaintext gives 64 bytes, so the text ends in a quantum "xy==".
// The parameter replaces that quantum, "1" and "2" standing for x and y.
TEST_P(BadFillTest, IsRejectedByTheDecoder) {
  std::string text = CryptoHelper::encrypt(std::string(20, 'f'), "k");
  ASSERT_TRUE(text.ends_with("=="));
  std::string quantum = GetParam();
  // Reads x and y from the end of the text, so it has to run before that quantum is cut off.
  for (char& c : quantum) {
    if (c == '1') c = text[text.size() - 4];
    if (c == '2') c = text[text.size() - 3];
  }
  text = text.substr(0, text.size() - 4) + quantum;
  const std::string message = formatErrorOf([&] { CryptoHelper::decrypt(text, "k"); });
  // A decoder error reaches the caller with its own message, without the prefix of a failed
  // decryption.
  EXPECT_FALSE(message.starts_with(kFailedPrefix)) << message;
  EXPECT_NE(message, kTooShort);
}

// In order: no fill, one "=" too few, one too many, a single symbol that is too little for a byte,
// fill in front, fill in the middle, and a line break within the fill.
INSTANTIATE_TEST_SUITE_P(Fills, BadFillTest,
                         ::testing::Values("12", "12=", "12===", "1===", "==12", "1=2=", "12=\n="));

struct PassthroughCase {
  std::string name;
  std::string text;
  std::string passphrase;
  std::string expected;
};

void PrintTo(const PassthroughCase& c, std::ostream* os) {
  *os << c.name;
}

class PassthroughTest : public ::testing::TestWithParam<PassthroughCase> {};

TEST_P(PassthroughTest, ReturnsPlaintextOnlyWhenItDecrypts) {
  EXPECT_EQ(CryptoHelper::decryptOrPassthrough(GetParam().text, GetParam().passphrase),
            GetParam().expected);
}

// Shared by the rows below, because two encryptions of the same text differ and a row that expects
// its input back needs the identical string.
const std::string kSealed = CryptoHelper::encrypt(R"({"data":1})", "k");

// "AAAA" is valid base64 but decodes to just 3 bytes, so it fails the length check and comes back
// unchanged.
INSTANTIATE_TEST_SUITE_P(
    Texts, PassthroughTest,
    ::testing::Values(PassthroughCase{"PlainJson", R"({"status":"success"})", "k",
                                      R"({"status":"success"})"},
                      PassthroughCase{"EmptyPassphraseKeepsPlainText", "hello", "", "hello"},
                      PassthroughCase{"EmptyPassphraseKeepsEncryptedText", kSealed, "", kSealed},
                      PassthroughCase{"RightPassphrase", kSealed, "k", R"({"data":1})"},
                      PassthroughCase{"WrongPassphrase", kSealed, "other", kSealed},
                      PassthroughCase{"ShortBase64", "AAAA", "k", "AAAA"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace app
