#pragma once
// The generic-URI reading of share links: authority, form-decoded query and
// percent-decoded name. Every decoding is strict (a malformed escape or
// bytes that are not UTF-8 text reject the link) because a half-decoded
// password or name is worse than a node that is left out.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace app {

// Percent escapes decoded; with `plusAsSpace`, "+" read as a space (query
// values). Nothing for a malformed escape or a result that is not UTF-8.
std::optional<std::string> percentDecoded(std::string_view text, bool plusAsSpace = false);

// A link's query, form-decoded. Keys may repeat; the last value wins.
class LinkQuery {
 public:
  // Nothing when a key or value does not decode.
  static std::optional<LinkQuery> parse(std::string_view query);

  std::optional<std::string_view> get(std::string_view key) const;
  // True for the values "1" and "true".
  bool isTrue(std::string_view key) const;

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

struct LinkUri {
  std::string userInfo;  // percent-decoded; may be empty
  std::string host;      // IPv6 brackets removed; may be empty
  std::int64_t port = 0;
  std::string name;  // the fragment, percent-decoded; empty without one
  LinkQuery query;

  // Nothing when `link` is not a URI or does not decode.
  static std::optional<LinkUri> parse(std::string_view link, std::int64_t defaultPort);
  // A VLESS, Trojan, Hysteria2 or AnyTLS link: user-info and host required,
  // port 443 when the link names none.
  static std::optional<LinkUri> parseShareLink(std::string_view link);
};

}  // namespace app
