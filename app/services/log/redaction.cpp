#include "app/services/log/redaction.h"

#include <regex>

namespace app {

namespace {

// ASCII patterns only (std::regex works on bytes): an address's characters
// run to the first blank or quotation mark, which also keeps UTF-8 bytes of
// a path intact.
const std::regex& addressPattern() {
  // scheme://[userinfo@]rest, rest split at "?" and "#".
  static const std::regex pattern(R"(([A-Za-z][A-Za-z0-9+.-]*://)([^\s"'<>@/]*@)?([^\s"'<>?#]*)([?#][^\s"'<>]*)?)");
  return pattern;
}

const std::regex& credentialPattern() {
  static const std::regex pattern(
      R"(((?:authorization|bearer)\s*[:=]?\s*|(?:^|[^A-Za-z0-9_])(?:token|auth_data|secret|password)=)([^\s"'&,;]+))",
      std::regex::icase);
  return pattern;
}

bool mayHoldSecrets(std::string_view text) {
  for (std::string_view mark : {"://", "=", "earer", "uthorization", "EARER", "UTHORIZATION"}) {
    if (text.find(mark) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

std::string redactSecrets(std::string_view text) {
  if (!mayHoldSecrets(text)) return std::string(text);
  const std::string input(text);
  std::string addresses;
  addresses.reserve(input.size());
  auto last = input.cbegin();
  for (std::sregex_iterator it(input.begin(), input.end(), addressPattern()), end; it != end; ++it) {
    const std::smatch& match = *it;
    addresses.append(last, match[0].first);
    addresses += match[1].str();
    if (match[2].matched) addresses += "***@";
    addresses += match[3].str();
    if (match[4].matched) addresses += match[4].str().front() == '?' ? "?***" : "#***";
    last = match[0].second;
  }
  addresses.append(last, input.cend());
  return std::regex_replace(addresses, credentialPattern(), "$1***");
}

}  // namespace app
