#pragma once
// Which TLS certificates a client takes when verification fails.
#include <string_view>

namespace app {

enum class TlsPolicy {
  // Every certificate must verify.
  verify,
  // A host given as a literal IP address may present a certificate that does
  // not verify: panels published by address often have no certificate for
  // it. Host names are always verified, whatever else the client does, so a
  // request that carries the sign-in token never goes to an unverified name.
  allowUnverifiedIpLiteral,
};

// Whether a certificate that failed verification is accepted for `host`
// (as written in the URL, IPv6 addresses without brackets).
bool acceptsUnverifiedCertificate(TlsPolicy policy, std::string_view host);

}  // namespace app
