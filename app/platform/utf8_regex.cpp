#include "app/platform/utf8_regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

namespace app {

struct Utf8Regex::Compiled {
  pcre2_code* code = nullptr;
  // One block for every match: only whether a match exists is asked, and
  // everything runs on the main loop, so matches never overlap.
  pcre2_match_data* match = nullptr;
  ~Compiled() {
    pcre2_match_data_free(match);
    pcre2_code_free(code);
  }
};

std::optional<Utf8Regex> Utf8Regex::compile(std::string_view pattern, Case matching) {
  uint32_t options = PCRE2_UTF | PCRE2_UCP;
  if (matching == Case::insensitive) options |= PCRE2_CASELESS;
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   options, &error, &offset, nullptr);
  if (!code) return std::nullopt;
  auto compiled = std::make_shared<Compiled>();
  compiled->code = code;
  compiled->match = pcre2_match_data_create(1, nullptr);
  if (!compiled->match) return std::nullopt;
  // Matching runs for every node on every configuration build; pcre2_match
  // uses the JIT code when the platform allows it and still checks the
  // subject's UTF-8 (pcre2_jit_match would not).
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  return Utf8Regex(std::move(compiled));
}

bool Utf8Regex::search(std::string_view text) const {
  const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
  return pcre2_match(compiled_->code, subject, text.size(), 0, 0, compiled_->match, nullptr) >= 0;
}

}  // namespace app
