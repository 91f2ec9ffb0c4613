// The cost of the payload encryption: paid for the request and the response
// body of every panel call when the build encrypts payloads.
#include <benchmark/benchmark.h>

#include <array>
#include <string>

#include "app/services/crypto_helper.h"

namespace {

using app::CryptoHelper;

constexpr char kPassphrase[] = "benchmark passphrase";

void BM_DeriveKey(benchmark::State& state) {
  const std::array<unsigned char, CryptoHelper::kSaltSize> salt{1, 2,  3,  4,  5,  6,  7,  8,
                                                                9, 10, 11, 12, 13, 14, 15, 16};
  for (auto _ : state) {
    benchmark::DoNotOptimize(CryptoHelper::_deriveKey(kPassphrase, salt));
  }
}
BENCHMARK(BM_DeriveKey)->Unit(benchmark::kMillisecond);

void BM_EncryptDecrypt4K(benchmark::State& state) {
  const std::string body(4096, 'n');
  for (auto _ : state) {
    const std::string sealed = CryptoHelper::encrypt(body, kPassphrase);
    benchmark::DoNotOptimize(CryptoHelper::decrypt(sealed, kPassphrase));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(body.size()));
}
BENCHMARK(BM_EncryptDecrypt4K)->Unit(benchmark::kMillisecond);

}  // namespace
