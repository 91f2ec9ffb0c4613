#include "app/services/http/confidential_url.h"

#include <gio/gio.h>

#include <string>

namespace app {
namespace {

bool isLoopbackHost(const std::string& host) {
  if (g_ascii_strcasecmp(host.c_str(), "localhost") == 0) return true;
  GInetAddress* address = g_inet_address_new_from_string(host.c_str());
  if (address == nullptr) return false;
  const bool loopback = g_inet_address_get_is_loopback(address);
  g_object_unref(address);
  return loopback;
}

}  // namespace

bool isConfidentialUrl(std::string_view url) {
  const std::string text(url);
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return false;
  const std::string scheme = g_uri_get_scheme(uri) ? g_uri_get_scheme(uri) : "";
  const std::string host = g_uri_get_host(uri) ? g_uri_get_host(uri) : "";
  g_uri_unref(uri);
  if (g_ascii_strcasecmp(scheme.c_str(), "https") == 0) return !host.empty();
  return g_ascii_strcasecmp(scheme.c_str(), "http") == 0 && isLoopbackHost(host);
}

}  // namespace app
