// The client's encrypted texts against an independent implementation
// (Python's hashlib and cryptography), in both directions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/services/crypto_helper.h"
#include "tests/services/child_process.h"

namespace test_services {
namespace {

using app::CryptoHelper;

// Debian's interpreter: one earlier on PATH may lack the cryptography module.
constexpr char kPython[] = "/usr/bin/python3";
// Characters beyond ASCII make the test fail if the two sides turn the passphrase into different
// bytes.
constexpr char kPassphrase[] = "互通 interop passphrase";

// Located through the path of this source file as compiled, so the source tree must still be there
// when the test runs.
std::string script() {
  return (std::filesystem::path(__FILE__).parent_path() / "crypto_interop.py").string();
}

class CryptoInteropTest : public ::testing::TestWithParam<std::string> {
 protected:
  // A skip in SetUp also keeps the test body from running. The empty optional is tested before its
  // exit status is read.
  void SetUp() override {
    const auto check = runChild({kPython, script(), "check"}, "");
    if (!check || check->exitStatus != 0) {
      GTEST_SKIP() << kPython << " with the cryptography module is not available";
    }
  }
};

TEST_P(CryptoInteropTest, ClientDecryptsWhatPythonEncrypted) {
  const auto encrypted = runChild({kPython, script(), "encrypt", kPassphrase}, GetParam());
  // The message too must not read err from an empty optional, hence the conditional.
  ASSERT_TRUE(encrypted && encrypted->exitStatus == 0) << (encrypted ? encrypted->err : "");
  EXPECT_EQ(CryptoHelper::decrypt(encrypted->out, kPassphrase), GetParam());
}

// The text goes in through standard input and the result is compared untrimmed, so the script must
// not add a line break.
TEST_P(CryptoInteropTest, PythonDecryptsWhatTheClientEncrypted) {
  const auto decrypted = runChild({kPython, script(), "decrypt", kPassphrase},
                                  CryptoHelper::encrypt(GetParam(), kPassphrase));
  ASSERT_TRUE(decrypted && decrypted->exitStatus == 0) << (decrypted ? decrypted->err : "");
  EXPECT_EQ(decrypted->out, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Plaintexts, CryptoInteropTest,
                         ::testing::Values("", "x", std::string(16, 'b'),
                                           R"({"status":"success","data":["节点选择"]})",
                                           std::string(4096, 'z')));

}  // namespace
}  // namespace test_services
