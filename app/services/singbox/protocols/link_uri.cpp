#include "app/services/singbox/protocols/link_uri.h"

#include <glib.h>

#include <algorithm>
#include <memory>

#include "app/runtime/glib_ptr.h"

namespace app {
namespace {

bool isUtf8(std::string_view text) {
  return g_utf8_validate_len(text.data(), text.size(), nullptr);
}

// GUri takes "user@host" apart at the first "@" and leaves white space in a
// host name; neither gives a server anyone can reach.
bool isPlausibleHost(std::string_view host) {
  return std::none_of(host.begin(), host.end(), [](char c) {
    return c == '@' || static_cast<unsigned char>(c) <= ' ' || c == '\x7f';
  });
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// By hand rather than with g_uri_unescape_bytes: every link has a dozen
// pieces, and three copies for each (ours, GLib's, the result) were most of
// what reading a large subscription cost. The rules are GLib's: "%" takes
// exactly two hexadecimal digits, anything else fails.
std::optional<std::string> percentDecoded(std::string_view text, bool plusAsSpace) {
  std::string decoded;
  decoded.reserve(text.size());
  std::size_t start = 0;
  while (start < text.size()) {
    // A plain loop: find_first_of tests each character with a memchr call.
    std::size_t special = start;
    while (special < text.size() && text[special] != '%' &&
           !(plusAsSpace && text[special] == '+')) {
      ++special;
    }
    decoded.append(text.data() + start, special - start);
    if (special == text.size()) break;
    if (text[special] == '+') {
      decoded += ' ';
      start = special + 1;
      continue;
    }
    if (special + 2 >= text.size()) return std::nullopt;
    const int high = hexValue(text[special + 1]);
    const int low = hexValue(text[special + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    decoded += static_cast<char>(high * 16 + low);
    start = special + 3;
  }
  if (!isUtf8(decoded)) return std::nullopt;
  return decoded;
}

// GLib's g_uri_parse_params refuses a parameter without "=" and an empty
// one ("a=1&&b=2"), both common in links that circulate, so the split is done
// here the way browsers do it: empty pieces and empty keys skipped, a bare
// key read as an empty value.
std::optional<LinkQuery> LinkQuery::parse(std::string_view query) {
  LinkQuery parsed;
  parsed.entries_.reserve(static_cast<std::size_t>(std::count(query.begin(), query.end(), '&')) +
                          1);
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    const std::string_view piece = query.substr(start, end - start);
    start = end + 1;
    if (piece.empty()) continue;
    const std::size_t equals = piece.find('=');
    if (equals == 0) continue;
    std::optional<std::string> key = percentDecoded(piece.substr(0, equals), true);
    std::optional<std::string> value = equals == std::string_view::npos
                                           ? std::string()
                                           : percentDecoded(piece.substr(equals + 1), true);
    if (!key || !value) return std::nullopt;
    parsed.entries_.emplace_back(std::move(*key), std::move(*value));
  }
  return parsed;
}

std::optional<std::string_view> LinkQuery::get(std::string_view key) const {
  const auto last = std::find_if(entries_.rbegin(), entries_.rend(),
                                 [&](const auto& entry) { return entry.first == key; });
  if (last == entries_.rend()) return std::nullopt;
  return last->second;
}

bool LinkQuery::isTrue(std::string_view key) const {
  const std::optional<std::string_view> value = get(key);
  return value == "1" || value == "true";
}

std::optional<LinkUri> LinkUri::parse(std::string_view link, std::int64_t defaultPort) {
  // GUri reads NUL-terminated text: a NUL inside would hide the rest.
  if (link.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string text(link);
  char* rawUserInfo = nullptr;
  char* rawHost = nullptr;
  char* rawQuery = nullptr;
  char* rawFragment = nullptr;
  gint port = -1;
  // ENCODED keeps every part as written, so the decoding below is ours and
  // strict, and "+" in the query survives until form decoding.
  if (!g_uri_split(text.c_str(), G_URI_FLAGS_ENCODED, nullptr, &rawUserInfo, &rawHost, &port,
                   nullptr, &rawQuery, &rawFragment, nullptr)) {
    return std::nullopt;
  }
  const GText userInfo(rawUserInfo), host(rawHost), query(rawQuery), fragment(rawFragment);

  LinkUri uri;
  uri.host = host ? host.get() : "";
  if (!isPlausibleHost(uri.host)) return std::nullopt;
  uri.port = port < 0 ? defaultPort : port;

  std::optional<std::string> decodedUserInfo = percentDecoded(userInfo ? userInfo.get() : "");
  std::optional<std::string> name = percentDecoded(fragment ? fragment.get() : "");
  std::optional<LinkQuery> parsedQuery = LinkQuery::parse(query ? query.get() : "");
  if (!decodedUserInfo || !name || !parsedQuery) return std::nullopt;
  uri.userInfo = std::move(*decodedUserInfo);
  uri.name = std::move(*name);
  uri.query = std::move(*parsedQuery);
  return uri;
}

std::optional<LinkUri> LinkUri::parseShareLink(std::string_view link) {
  constexpr std::int64_t kTlsPort = 443;
  std::optional<LinkUri> uri = parse(link, kTlsPort);
  if (!uri || uri->userInfo.empty() || uri->host.empty()) return std::nullopt;
  return uri;
}

}  // namespace app
