#include "app/services/http/tls_policy.h"

#include <gio/gio.h>

#include <string>

namespace app {

bool mayPinUnverifiedCertificate(TlsPolicy policy, std::string_view host) {
  if (policy != TlsPolicy::pinIpLiteralOnFirstUse || host.empty()) return false;
  const std::string name(host);
  return g_hostname_is_ip_address(name.c_str());
}

}  // namespace app
