#pragma once
// Which TLS certificates a client takes when verification fails.
#include <string_view>

namespace app {

enum class TlsPolicy {
  // Every certificate must verify.
  verify,
  // A host given as a literal IP address may present a certificate that does
  // not verify (panels published by address often have none for it), but
  // only the one seen first: its fingerprint is pinned per address and port
  // in the client's pin file, and a different one is refused. Host names are
  // always verified, so a request that carries the sign-in token never goes
  // to an unverified name.
  pinIpLiteralOnFirstUse,
};

// Whether `host` (as written in the URL, IPv6 addresses without brackets)
// may be trusted on first use under `policy` when its certificate does not
// verify.
bool mayPinUnverifiedCertificate(TlsPolicy policy, std::string_view host);

}  // namespace app
