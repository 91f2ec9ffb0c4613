#pragma once
// A regular expression over UTF-8 text (PCRE2 in UTF mode). std::regex works
// on bytes, so a pattern such as "(港|HK)" or a user's filter over Chinese
// node names needs this instead. The syntax is close to ECMAScript's for the
// patterns people write (alternation, classes, anchors, quantifiers).
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace app {

class Utf8Regex {
 public:
  enum class Case { sensitive, insensitive };

  // Nothing when `pattern` does not compile.
  static std::optional<Utf8Regex> compile(std::string_view pattern, Case matching = Case::sensitive);

  // True when the pattern matches anywhere in `text`. Invalid UTF-8 in
  // `text` never matches.
  bool search(std::string_view text) const;

 private:
  struct Compiled;
  explicit Utf8Regex(std::shared_ptr<const Compiled> compiled) : compiled_(std::move(compiled)) {}

  std::shared_ptr<const Compiled> compiled_;
};

}  // namespace app
